/*
 * Searches the function records by name or by code address, and decides how far a breakpoint may
 * move past a function's entry. For the latter it finds the next line record, then decodes every
 * instruction in front of it and accepts the move only if all of them match known set-up patterns.
 */
#include "host/debuginfo/functions.h"

#include <string_view>

namespace debuginfo {

namespace {

using mcs51isa::Instruction;
using mcs51isa::OperandKind;

// Direct addresses of 8051 special function registers, compared with the operand values of decoded
// instructions.
constexpr uint16_t PswAddress = 0xD0, SpAddress = 0x81;
constexpr uint16_t DplAddress = 0x82, DphAddress = 0x83, BAddress = 0xF0;

// An empty value accepts any operand of the right kind. An index past the operand count gives
// false, so callers need not check the count first.
bool isOperand(const Instruction &in, int index, OperandKind kind, std::optional<uint16_t> value) {
    return index < in.OperandCount && in.Operands[index].Kind == kind &&
           (!value || in.Operands[index].Value == *value);
}

bool isMov(const Instruction &in) { return std::string_view(in.Info().Mnemonic) == "mov"; }

// What SDCC emits before a function's first statement.
bool isPrologue(const Instruction &in, std::optional<uint16_t> bp) {
    const std::string_view mnemonic = in.Info().Mnemonic;
    if (mnemonic == "push")
        return true;
    if (mnemonic == "add") // the stack frame's size: mov a,sp / add a,#n / mov sp,a
        return isOperand(in, 0, OperandKind::A, {}) && isOperand(in, 1, OperandKind::Immediate, {});
    if (mnemonic == "inc")
        return isOperand(in, 0, OperandKind::Direct, SpAddress);
    if (!isMov(in))
        return false;
    const auto direct = OperandKind::Direct;
    if (isOperand(in, 0, direct, PswAddress) && isOperand(in, 1, OperandKind::Immediate, {}))
        return true;
    // Sets the frame pointer from sp or a. Without _bp in the map there is no address to compare,
    // and such a move is not recognised.
    if (bp && isOperand(in, 0, direct, *bp) &&
        (isOperand(in, 1, direct, SpAddress) || isOperand(in, 1, OperandKind::A, {})))
        return true;
    if ((isOperand(in, 0, OperandKind::A, {}) && isOperand(in, 1, direct, SpAddress)) ||
        (isOperand(in, 0, direct, SpAddress) && isOperand(in, 1, OperandKind::A, {})))
        return true;
    // Arguments arrive in a, dpl, dph and b; saving them to R0-R7 is still set-up.
    return isOperand(in, 0, OperandKind::Rn, {}) &&
           (isOperand(in, 1, OperandKind::A, {}) || isOperand(in, 1, direct, DplAddress) ||
            isOperand(in, 1, direct, DphAddress) || isOperand(in, 1, direct, BAddress));
}

} // namespace

// A later match replaces a static one but not a global one, so a global wins wherever it stands.
// Among statics alone the last record counts.
const Function *Functions_Find(const DebugInfo &info, const std::string &name) {
    const Function *found = nullptr;
    for (const Function &function : info.Functions)
        if (function.Name == name && (!found || found->FileScope))
            found = &function;
    return found;
}

const Function *Functions_At(const DebugInfo &info, uint16_t address) {
    for (const Function &function : info.Functions) {
        if (!function.Entry || address < *function.Entry)
            continue;
        if (function.End) {
            // End is the start of the last instruction and therefore belongs to the function.
            if (address <= *function.End)
                return &function;
            continue;
        }
        // Without an end record the function reaches up to the next one.
        bool beyond = false;
        // With entries at 0x0100 and 0x0200 and no end records, 0x0250 is past the second entry,
        // so the first function is passed over and the second one returned.
        for (const Function &other : info.Functions)
            if (other.Entry && *other.Entry > *function.Entry && address >= *other.Entry)
                beyond = true;
        if (!beyond)
            return &function;
    }
    return nullptr;
}

std::optional<uint16_t> Functions_BreakAddress(const DebugInfo &info, const Function &function,
                                               const mcs51isa::CodeReader &readCode) {
    if (!function.Entry)
        return std::nullopt;
    const uint16_t entry = *function.Entry;
    std::optional<uint16_t> next;
    // Looks for the lowest record above the entry and within the function. The records need not be
    // sorted by address, so all are visited.
    for (const LineRecord &record : info.Lines)
        if (record.Address > entry && (!function.End || record.Address <= *function.End) &&
            (!next || record.Address < *next))
            next = record.Address;
    if (!next)
        return entry;
    std::optional<uint16_t> bp;
    if (const auto found = info.MapSymbols.find("_bp"); found != info.MapSymbols.end())
        bp = static_cast<uint16_t>(found->second);
    for (uint16_t at = entry; at < *next;) {
        const Instruction in = mcs51isa::Isa_Decode(at, readCode);
        // A single instruction that does other work keeps the breakpoint at the entry, so that
        // nothing of the function's own runs before the stop.
        if (!isPrologue(in, bp))
            return entry;
        // Two 2-byte pushes from 0x0100 lead to 0x0104; if the next record is there, the loop ends
        // and that address is returned.
        at = static_cast<uint16_t>(at + in.Length);
    }
    return next;
}

} // namespace debuginfo
