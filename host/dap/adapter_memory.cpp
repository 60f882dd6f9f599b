// readMemory, writeMemory and disassemble: one memory reference per address space (code,
// xdata, data, idata), and the program's instructions around an address.
#include "host/dap/adapter.h"

#include "host/dap/base64.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/source/disassembly.h"
#include "host/source/location.h"
#include "host/source/target.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace dap {

namespace {

// Size is the first address past the space, and the request handlers check their ranges against
// it.
struct MemorySpaceReference {
    const char *Name;
    debuginfo::AddressSpace Space;
    uint32_t Size;
};

// The code row must stay first, because spaceOf returns it by position. data ends at 0x80, since
// direct addresses above that reach the 8051's special function registers, while idata covers all
// 256 bytes.
constexpr MemorySpaceReference Spaces[] = {
    {"code", debuginfo::AddressSpace::Code, 0x10000},
    {"xdata", debuginfo::AddressSpace::Xdata, 0x10000},
    {"data", debuginfo::AddressSpace::Data, 0x80},
    {"idata", debuginfo::AddressSpace::Idata, 0x100},
};

// A space by name, or code by an address ("0x0085", as frames name their instruction).
const MemorySpaceReference *spaceOf(const std::string &reference, uint32_t *base) {
    *base = 0;
    // Names are tried before numbers, and a named space has base 0, so the request's offset alone
    // is the address.
    for (const MemorySpaceReference &space : Spaces)
        if (reference == space.Name)
            return &space;
    char *end = nullptr;
    const unsigned long address = std::strtoul(reference.c_str(), &end, 0);
    // An empty string would parse as 0 without leaving anything over, so it is refused separately.
    if (reference.empty() || *end != 0 || address > 0xFFFF)
        return nullptr;
    *base = static_cast<uint32_t>(address);
    return &Spaces[0];
}

std::string hex(uint32_t address) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
    return text;
}

// Instruction starts before address: decoded forward from the nearest place known to start
// one (a function's entry, a line's code, the reset vector) far enough back to give count.
std::vector<uint16_t> startsBefore(const Program &program, uint16_t address, size_t count) {
    // Address 0 is in the set from the start, so the search below has at least one place to decode
    // from.
    std::set<uint16_t> known{0};
    for (const debuginfo::Function &function : program.Info.Functions)
        if (function.Entry)
            known.insert(*function.Entry);
    for (const debuginfo::LineRecord &line : program.Info.Lines)
        known.insert(line.Address);
    std::vector<uint16_t> starts;
    // Walks the known starts backwards from address, decoding afresh from each until enough
    // instructions lie between. With starts at 0, 0x0080 and 0x0090 and address 0x0094, it tries
    // 0x0090, then 0x0080, then 0. If even 0 gives too few, the shorter list is returned.
    for (auto from = known.upper_bound(address); from != known.begin();) {
        --from;
        starts.clear();
        // A 32-bit counter can pass 0xFFFF and end the loop, where a 16-bit one would wrap to 0
        // and go on.
        for (uint32_t at = *from; at < address;) {
            starts.push_back(static_cast<uint16_t>(at));
            at += mcs51isa::Isa_Decode(static_cast<uint16_t>(at), program.CodeReader()).Length;
        }
        if (starts.size() >= count)
            break;
    }
    // Keeps the last count entries, those nearest to address.
    if (starts.size() > count)
        starts.erase(starts.begin(), starts.end() - static_cast<long>(count));
    return starts;
}

} // namespace

void Adapter::readMemory(const Json &request) {
    if (!requireStopped(request))
        return;
    const Json &arguments = Protocol_Arguments(request);
    uint32_t base = 0;
    const std::string reference = arguments.value("memoryReference", "");
    const MemorySpaceReference *space = spaceOf(reference, &base);
    if (!space) {
        protocol_.Fail(request,
                       "unknown memory reference '" + reference + "' (code, xdata, data, idata)");
        return;
    }
    // Signed 64-bit arithmetic lets a negative offset show as a negative start instead of wrapping
    // to a large address.
    const long long start = static_cast<long long>(base) + arguments.value("offset", 0LL);
    const long long count = arguments.value("count", 0LL);
    // A start outside the space is answered as a success with every byte unreadable, not as a
    // failed request.
    if (start < 0 || start >= space->Size || count < 0) {
        protocol_.Respond(request, {{"address", hex(static_cast<uint32_t>(std::max(start, 0LL)))},
                                    {"unreadableBytes", std::max(count, 0LL)}});
        return;
    }
    // A read that runs over the end is shortened: 0x20 bytes of idata from 0xF0 give 0x10 bytes of
    // data and 0x10 reported as unreadable.
    const size_t readable = static_cast<size_t>(std::min<long long>(count, space->Size - start));
    TargetRegisters registers;
    std::vector<uint8_t> bytes;
    // Stands in for the program's image when there are no symbols, and must live until Target_Read
    // returns.
    const std::vector<uint8_t> noCode;
    const Program *program = session_->Symbols();
    if (!Target_ReadRegisters(*session_, &registers) ||
        !Target_Read(*session_, registers, program ? program->Code : noCode, space->Space,
                     static_cast<uint32_t>(start), readable, &bytes)) {
        protocol_.Fail(request, "cannot read " + std::string(space->Name) + " at " +
                                    hex(static_cast<uint32_t>(start)));
        return;
    }
    protocol_.Respond(request, {{"address", hex(static_cast<uint32_t>(start))},
                                {"data", Base64_Encode(bytes)},
                                {"unreadableBytes", count - static_cast<long long>(readable)}});
}

void Adapter::writeMemory(const Json &request) {
    if (!requireStopped(request))
        return;
    const Json &arguments = Protocol_Arguments(request);
    uint32_t base = 0;
    const std::string reference = arguments.value("memoryReference", "");
    const MemorySpaceReference *space = spaceOf(reference, &base);
    std::vector<uint8_t> bytes;
    // References given as a number are refused too, because spaceOf maps them to code.
    if (!space || space->Space == debuginfo::AddressSpace::Code) {
        protocol_.Fail(request, "cannot write memory reference '" + reference +
                                    "' (xdata, data, idata; code is flash)");
        return;
    }
    if (!Base64_Decode(arguments.value("data", ""), &bytes)) {
        protocol_.Fail(request, "the data is not base64");
        return;
    }
    const long long start = static_cast<long long>(base) + arguments.value("offset", 0LL);
    // A write is all or nothing, unlike a read: two bytes at 0x7F of data would end at 0x81, past
    // 0x80, and are refused whole.
    if (start < 0 || start + static_cast<long long>(bytes.size()) > space->Size) {
        protocol_.Fail(request, "the bytes do not fit in " + std::string(space->Name));
        return;
    }
    TargetRegisters registers;
    if (!Target_ReadRegisters(*session_, &registers) ||
        !Target_Write(*session_, registers, space->Space, static_cast<uint32_t>(start), bytes)) {
        protocol_.Fail(request, "cannot write " + std::string(space->Name) + " at " +
                                    hex(static_cast<uint32_t>(start)));
        return;
    }
    // The expandable values may have shown the memory just changed, so their references are
    // dropped and the event makes the editor ask for variables again.
    children_.clear();
    protocol_.Respond(request, {{"offset", 0}, {"bytesWritten", bytes.size()}});
    protocol_.Event("invalidated", {{"areas", {"variables"}}});
}

void Adapter::disassemble(const Json &request) {
    if (!requireStopped(request))
        return;
    const Program *program = session_->Symbols();
    // Instructions come from the program's image, not from the target, so symbols without a hex
    // file are not enough.
    if (!program || program->HexFile.empty()) {
        protocol_.Fail(request, "disassemble needs the program's image and symbols");
        return;
    }
    const Json &arguments = Protocol_Arguments(request);
    uint32_t base = 0;
    const std::string reference = arguments.value("memoryReference", "");
    const MemorySpaceReference *space = spaceOf(reference, &base);
    if (!space || space->Space != debuginfo::AddressSpace::Code) {
        protocol_.Fail(request, "'" + reference + "' is no code address");
        return;
    }
    const long long anchor = static_cast<long long>(base) + arguments.value("offset", 0LL);
    const long long instructionOffset = arguments.value("instructionOffset", 0LL);
    const long long count = arguments.value("instructionCount", 0LL);
    const bool symbols = arguments.value("resolveSymbols", true);
    // These bounds also limit the work of the loops below and keep the narrowing casts of anchor
    // and count within range.
    if (anchor < 0 || anchor > 0xFFFF || count < 0 || count > 0x10000 ||
        instructionOffset < -0x10000 || instructionOffset > 0x10000) {
        protocol_.Fail(request, "no code there");
        return;
    }
    // Starts: those before the anchor that the offset reaches back to, then forward.
    std::vector<uint16_t> starts;
    size_t missing = 0; // before the reset vector: shown as invalid
    uint32_t at = static_cast<uint32_t>(anchor);
    if (instructionOffset < 0) {
        const size_t back = static_cast<size_t>(-instructionOffset);
        starts = startsBefore(*program, static_cast<uint16_t>(anchor), back);
        // With an offset of -5 and only three instructions before the anchor, two rows are missing
        // and are filled in as invalid ahead of the real ones.
        missing = back - starts.size();
    } else {
        // Forward offsets are decoded one instruction at a time, since lengths vary. Passing
        // 0xFFFF ends the skip, and the last loop then gives only invalid rows.
        for (long long skipped = 0; skipped < instructionOffset && at <= 0xFFFF; ++skipped)
            at += mcs51isa::Isa_Decode(static_cast<uint16_t>(at), program->CodeReader()).Length;
    }
    Json list = Json::array();
    for (size_t i = 0; i < missing && list.size() < static_cast<size_t>(count); ++i)
        list.push_back({{"address", hex(0)}, {"instruction", ""}, {"presentationHint", "invalid"}});
    // Remembered across rows so that the source location is sent only where the file or line
    // changes.
    std::string lastFile;
    int lastLine = 0;
    // Appends one row and returns the instruction's length, by which the forward loop advances.
    auto add = [&](uint16_t address) {
        const DisassembledLine line = Disassembly_At(*program, address);
        std::string bytes;
        for (uint8_t i = 0; i < line.Length; ++i) {
            char byte[4];
            // The buffer holds exactly a blank, two digits and the terminator; the first byte goes
            // without the blank.
            std::snprintf(byte, sizeof byte, "%s%02X", i ? " " : "",
                          program->Code[static_cast<uint16_t>(address + i)]);
            bytes += byte;
        }
        Json entry = {
            {"address", hex(address)}, {"instructionBytes", bytes}, {"instruction", line.Text}};
        if (symbols)
            if (const std::string name = Disassembly_Name(*program, address); !name.empty())
                entry["symbol"] = name;
        // Code without a line record leaves the remembered place alone, so the location is not
        // repeated when the same line resumes after it.
        if (const auto place = debuginfo::Lines_At(program->Info, address)) {
            entry["line"] = place->Line;
            if (place->File != lastFile || place->Line != lastLine)
                entry["location"] = Adapter_Source(*program, place->File);
            lastFile = place->File;
            lastLine = place->Line;
        }
        list.push_back(entry);
        return line.Length;
    };
    // These rows lead up to the anchor, where at still stands. An offset of -2 with a count of 5
    // gives two rows here and three from the anchor on. If the count is used up first, the
    // remaining starts are dropped.
    for (uint16_t start : starts)
        if (list.size() < static_cast<size_t>(count))
            add(start);
    // Fills the list to exactly the number of rows asked for, with invalid ones once the code
    // space is exhausted.
    while (list.size() < static_cast<size_t>(count)) {
        if (at > 0xFFFF) {
            list.push_back(
                {{"address", hex(0xFFFF)}, {"instruction", ""}, {"presentationHint", "invalid"}});
            continue;
        }
        at += add(static_cast<uint16_t>(at));
    }
    protocol_.Respond(request, {{"instructions", list}});
}

} // namespace dap
