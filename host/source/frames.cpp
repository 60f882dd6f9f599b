#include "host/source/frames.h"

#include "host/debuginfo/functions.h"
#include "mcs51isa/instruction.h"

namespace {

constexpr uint8_t Lcall = 0x12, AcallMask = 0x1F, Acall = 0x11;
// Where SDCC starts the stack when the map does not say: just above bank 0.
constexpr uint32_t DefaultStackStart = 0x08;

uint32_t mapSymbol(const Program &program, const char *name, uint32_t otherwise) {
    const auto found = program.Info.MapSymbols.find(name);
    return found == program.Info.MapSymbols.end() ? otherwise : found->second;
}

// True when the instruction that ends at returnAddress calls entry, directly, through
// SDCC's call through DPTR, or through a function pointer.
bool callsInto(const Program &program, uint16_t returnAddress, uint16_t entry) {
    const uint32_t viaDptr = mapSymbol(program, "__sdcc_call_dptr", 0x10000);
    const mcs51isa::CodeReader code = program.CodeReader();
    const mcs51isa::Instruction lcall =
        mcs51isa::Isa_Decode(static_cast<uint16_t>(returnAddress - 3), code);
    if (lcall.Bytes[0] == Lcall &&
        (lcall.Target() == entry || lcall.Target() == viaDptr ||
         Frames_CallsThroughPointer(program, returnAddress, lcall.Target().value_or(0))))
        return true;
    const mcs51isa::Instruction acall =
        mcs51isa::Isa_Decode(static_cast<uint16_t>(returnAddress - 2), code);
    return (acall.Bytes[0] & AcallMask) == Acall && acall.Target() == entry;
}

} // namespace

bool Frames_CallsThroughPointer(const Program &program, uint16_t returnAddress, uint16_t target) {
    const debuginfo::Function *caller = debuginfo::Functions_At(program.Info, returnAddress);
    return caller && caller->Entry != target &&
           debuginfo::Functions_At(program.Info, target) == caller;
}

bool Frames_Walk(const Program &program, uint16_t pc, uint8_t sp, const StackReader &read,
                 std::vector<Frame> *frames) {
    frames->assign(1, Frame{pc});
    const uint32_t stackStart = mapSymbol(program, "__start__stack", DefaultStackStart);
    if (sp < stackStart)
        return true;
    std::vector<uint8_t> stack;
    if (!read(static_cast<uint8_t>(stackStart), sp - stackStart + 1, &stack))
        return false;
    auto byteAt = [&](uint32_t address) { return stack[address - stackStart]; };
    const debuginfo::Function *current = debuginfo::Functions_At(program.Info, pc);
    uint32_t slot = sp; // the high byte of the pair under test
    while (current && current->Entry && current->Name != "main") {
        bool found = false;
        uint16_t returnAddress = 0;
        for (; slot >= stackStart + 1 && !found; --slot) {
            returnAddress = static_cast<uint16_t>(byteAt(slot) << 8 | byteAt(slot - 1));
            // Below a handler anything can have been interrupted: any place in a function.
            found = current->Interrupt >= 0
                        ? debuginfo::Functions_At(program.Info, returnAddress) != nullptr
                        : callsInto(program, returnAddress, *current->Entry);
        }
        if (!found)
            break;
        ++slot; // the loop stepped past the pair it found
        if (current->Interrupt >= 0)
            frames->push_back(Frame{0, current->Interrupt, 0});
        frames->push_back(Frame{returnAddress, -1, static_cast<uint8_t>(slot)});
        current = debuginfo::Functions_At(program.Info, returnAddress);
        if (slot < stackStart + 2)
            break;
        slot -= 2;
    }
    return true;
}
