/*
 * Measures how far execution can go from an address before something needs a single step.
 * StraightRun_From decodes instruction by instruction, moving End forward and tallying calls and
 * stack bytes, until an instruction may leave the line or touch SP, or another line record begins.
 * StraightRun_Enters decides which calls end the run when stepping into.
 */
#include "host/source/straight_run.h"

#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/source/frames.h"
#include "host/source/location.h"

namespace {

constexpr uint8_t Lcall = 0x12, AcallMask = 0x1F, Acall = 0x11, Ret = 0x22, Reti = 0x32,
                  JmpAtADptr = 0x73, Push = 0xC0, Pop = 0xD0, SfrSp = 0x81;

// A jump, branch or return: where it goes is known only once it has run.
bool leaves(const mcs51isa::Instruction &instruction) {
    const uint8_t opcode = instruction.Bytes[0];
    return (instruction.Target() && !StraightRun_IsCall(instruction)) || opcode == JmpAtADptr ||
           opcode == Ret || opcode == Reti;
}

// The run's end is told apart from a deeper frame's by SP, so SP must be known there.
bool writesSp(const mcs51isa::Instruction &instruction) {
    // PUSH SP only reads SP, and the byte it pushes is counted in StackChange.
    if (instruction.Bytes[0] == Push)
        return false;
    // Operands are not split into read and written, so an instruction that merely reads SP
    // directly ends the run too.
    for (int i = 0; i < instruction.OperandCount; ++i)
        if (instruction.Operands[i].Kind == mcs51isa::OperandKind::Direct &&
            instruction.Operands[i].Value == SfrSp)
            return true;
    return false;
}

bool hasLines(const Program &program, const debuginfo::Function &function) {
    return function.Entry && debuginfo::Lines_At(program.Info, *function.Entry).has_value();
}

} // namespace

bool StraightRun_IsCall(const mcs51isa::Instruction &instruction) {
    // ACALL carries three address bits at the top of its opcode: 0x11, 0x31 and so on to 0xF1 all
    // give 0x11 under the mask.
    return instruction.Bytes[0] == Lcall || (instruction.Bytes[0] & AcallMask) == Acall;
}

bool StraightRun_Enters(const Program &program, const mcs51isa::Instruction &call) {
    const uint16_t target = call.Target().value_or(0);
    const uint16_t next = static_cast<uint16_t>(call.Address + call.Length);
    if (Frames_CallsThroughPointer(program, next, target))
        return true;
    const debuginfo::Function *callee = debuginfo::Functions_At(program.Info, target);
    // A target inside a function, past its entry, does not count as entering it.
    return callee && callee->Entry == target && hasLines(program, *callee);
}

StraightRun StraightRun_From(const Program &program, uint16_t pc, bool into) {
    const mcs51isa::CodeReader code = program.CodeReader();
    StraightRun run{pc};
    for (;;) {
        // Tested before End moves, so a run may be empty: End is still pc and Instructions is 0.
        const mcs51isa::Instruction instruction = mcs51isa::Isa_Decode(run.End, code);
        const bool call = StraightRun_IsCall(instruction);
        if (leaves(instruction) || writesSp(instruction) ||
            (call && into && StraightRun_Enters(program, instruction)))
            return run;
        const uint16_t next = static_cast<uint16_t>(run.End + instruction.Length);
        // The sum wraps at 16 bits: a 3-byte instruction at 0xFFFE gives 0x0001, and the run ends
        // before it.
        if (next < run.End) // the top of code space
            return run;
        run.End = next;
        ++run.Instructions;
        run.Calls = run.Calls || call;
        // Calls add nothing, as a callee that returns normally has taken its return address off
        // the stack.
        run.StackChange += instruction.Bytes[0] == Push ? 1 : instruction.Bytes[0] == Pop ? -1 : 0;
        const PlaceDescription place = Location_Describe(&program, run.End);
        if (place.File.empty() || place.LineStart)
            return run;
    }
}
