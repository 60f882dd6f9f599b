// symbols, list, disas and where: the program's records, its source, its code and its
// call stack.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/file_arguments.h"
#include "host/output.h"
#include "host/session.h"
#include "host/source/disassembly.h"
#include "host/source/evaluation.h"
#include "host/source/frames.h"
#include "host/source/location.h"
#include "host/source/stop_report.h"
#include "host/source/target.h"

namespace {

// The actions here join the loaded program records with the state of the target. symbolsFor comes
// first in list, disassemble and where, so that without symbols they fail before asking the target
// for anything. An address then comes from the PC or from a location resolved in the session, and
// the records turn it into a file and line, an instruction or a function. The Prepare functions
// check only what can be known without a session.
constexpr int ListedLines = 10;
constexpr int64_t DefaultInstructions = 8;

// On null the message is already printed, so callers only return false.
const Program *symbolsFor(Session &session, const char *word) {
    const Program *program = session.Symbols();
    if (!program)
        Output_Error("%s: no symbols (symbols FILE.cdb)", word);
    return program;
}

bool list(Session &session, const std::string &location) {
    const Program *program = symbolsFor(session, "list");
    if (!program)
        return false;
    TargetRegisters registers;
    uint16_t address = 0;
    // Only one of the two is done: without a location the registers are read for the PC, and with
    // one they are not read here at all.
    if (location.empty() ? !Target_ReadRegisters(session, &registers)
                         : !Commands_Location(session, "list", location, &address))
        return false;
    if (location.empty())
        address = registers.PC;
    const PlaceDescription place = Location_Describe(program, address);
    if (place.File.empty()) {
        Output_Error("list: no line record at %s", Location_Hex(address).c_str());
        return false;
    }
    // Set only after the address has proved to have a line record, so a list that fails earlier
    // leaves the session's current file as it was.
    session.CurrentFile() = place.File;
    const int first = place.Line > ListedLines / 2 ? place.Line - ListedLines / 2 + 1 : 1;
    for (int line = first; line < first + ListedLines; ++line) {
        // Past the last line of the source there is nothing to show, so the list ends short
        // without an error.
        if (!Program_SourceLine(*program, place.File, line))
            break;
        Output_Text(StopReport_SourceLine(*program, place.File, line).c_str());
    }
    return true;
}

bool disassemble(Session &session, const std::string &location, int64_t count) {
    const Program *program = symbolsFor(session, "disas");
    if (!program)
        return false;
    if (program->HexFile.empty()) {
        Output_Error("disas: no HEX image beside %s", program->Info.CdbFile.c_str());
        return false;
    }
    // Needed even when a location is given, because the arrow marks the instruction at the PC
    // wherever the listing starts.
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return false;
    // Around the PC: from the start of its line, where there is one.
    const std::optional<debuginfo::LinePlace> line =
        debuginfo::Lines_At(program->Info, registers.PC);
    uint16_t address = line ? line->Address : registers.PC;
    if (!location.empty() && !Commands_Location(session, "disas", location, &address))
        return false;
    for (int64_t i = 0; i < count; ++i) {
        const DisassembledLine line = Disassembly_At(*program, address);
        const std::string name = Disassembly_Name(*program, address);
        // The arrow needs an exact match: it appears only if one of the decoded instructions
        // begins at the PC.
        Output_Print("%s %s%s:\t%s\n", address == registers.PC ? "=>" : "  ",
                     Location_Hex(address).c_str(), name.empty() ? "" : (" <" + name + ">").c_str(),
                     line.Text.c_str());
        // The code address is 16 bits wide and wraps: after a 3-byte instruction at 0xFFFE comes
        // 0x0001.
        address = static_cast<uint16_t>(address + line.Length);
    }
    return true;
}

bool where(Session &session) {
    const Program *program = symbolsFor(session, "where");
    if (!program)
        return false;
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return false;
    std::vector<Frame> frames;
    // Gives the frame walk its stack bytes from internal RAM, where the 8051 keeps its stack. It
    // captures locals by reference, so it must not be kept beyond this call.
    const StackReader read = [&](uint8_t address, size_t count, std::vector<uint8_t> *bytes) {
        return Target_Read(session, registers, program->Code, debuginfo::AddressSpace::Idata,
                           address, count, bytes);
    };
    if (!Frames_Walk(*program, registers.PC, registers.SP, read, &frames))
        return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame &frame = frames[i];
        // An entry for an interrupt has no place of its own to show: it gets its level and number
        // only, and the code it interrupted is the next frame.
        if (frame.Interrupt >= 0) {
            Output_Print("#%zu  <interrupt %d>\n", i, frame.Interrupt);
            Result_AddRecord("frames", {{"level", static_cast<int64_t>(i)},
                                        {"interrupt", int64_t{frame.Interrupt}}});
            continue;
        }
        // A caller's line is the line of its call, which ends just before the return address;
        // interrupted code is at the address itself.
        const bool returnAddress = i > 0 && frames[i - 1].Interrupt < 0;
        // With a return address of 0x0210 the lookup uses 0x020F, inside the call instruction. At
        // 0x0210 itself the next line may already begin.
        const uint16_t lineAddress = returnAddress ? static_cast<uint16_t>(frame.PC - 1) : frame.PC;
        PlaceDescription place = Location_Describe(program, lineAddress);
        // The innermost frame is shown without its address when the PC is at the very start of a
        // line; any other frame shows the address.
        const bool bare = i == 0 && place.LineStart;
        // Looked up by the same adjusted address: when a call is the last instruction of a
        // function, its return address already belongs to whatever follows.
        const debuginfo::Function *function = debuginfo::Functions_At(program->Info, lineAddress);
        const std::string arguments =
            function ? Evaluation_FrameArguments(session, *function, lineAddress, i == 0) : "";
        // The record and the printed text keep the frame's real PC; the address one lower serves
        // only for lookups.
        ResultRecord record{{"level", static_cast<int64_t>(i)}, {"pc", int64_t{frame.PC}}};
        for (auto &field : Commands_PlaceRecord(place))
            record.push_back(std::move(field));
        // The field is left out, not set empty, when there is no function record or it has no
        // arguments to show.
        if (!arguments.empty())
            record.emplace_back("arguments", arguments);
        Result_AddRecord("frames", record);
        Output_Print("#%zu  %s%s\n", i, bare ? "" : (Location_Hex(frame.PC) + " in ").c_str(),
                     Location_Text(place, frame.PC, arguments).c_str());
    }
    return true;
}

} // namespace

CommandAction Source_PrepareSymbols(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one FILE.cdb";
        return {};
    }
    const std::string file = FileArgument_Path(arguments.Values[0]);
    // The file is loaded when the action runs, so a missing or bad file is not reported at this
    // stage.
    return [file](Session &session) { return session.LoadSymbols(file); };
}

CommandAction Source_PrepareList(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() > 1) {
        *error = "takes [LOCATION]";
        return {};
    }
    const std::string location = arguments.Values.empty() ? "" : arguments.Values[0];
    if (!Commands_CheckLocation(location, error))
        return {};
    return [location](Session &session) { return list(session, location); };
}

CommandAction Source_PrepareDisassemble(const CommandArguments &arguments, std::string *error) {
    const std::vector<std::string> &values = arguments.Values;
    // Stays at 8 unless a second argument replaces it. The upper limit of 0x10000 is the number of
    // addresses in a 16-bit code space, so even one-byte instructions go round at most once.
    int64_t count = DefaultInstructions;
    if (values.size() > 2 ||
        (values.size() == 2 && !Argument_Number(values[1], 1, 0x10000, &count))) {
        *error = "takes [LOCATION [COUNT]]";
        return {};
    }
    const std::string location = values.empty() ? "" : values[0];
    // Checked here without a session; the address itself is worked out when the action runs, with
    // the symbols loaded at that time.
    if (!Commands_CheckLocation(location, error))
        return {};
    return [location, count](Session &session) { return disassemble(session, location, count); };
}

CommandAction Source_PrepareWhere(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return where;
}
