#include "host/source/stepping.h"

#include "driver/agdi.h"
#include "host/arguments.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/interrupt.h"
#include "host/session.h"
#include "host/source/frames.h"
#include "host/source/location.h"
#include "host/source/target.h"

namespace {

constexpr uint8_t Lcall = 0x12, AcallMask = 0x1F, Acall = 0x11, Ret = 0x22;

bool isCall(const mcs51isa::Instruction &instruction) {
    return instruction.Bytes[0] == Lcall || (instruction.Bytes[0] & AcallMask) == Acall;
}

// One driver run; false when the probe did not answer or qbhost is quitting. stopped: a
// stop request ended it.
bool run(Session &session, uint32_t code, uint16_t address, bool *stopped,
         TargetRegisters *registers) {
    uint32_t until = TargetAddress{&Space_Code, address}.Tagged();
    *stopped = session.Host().RunTarget(code, 1, &until, nullptr);
    if (Interrupt_QuitRequested() || !session.Answered())
        return false;
    return Target_ReadRegisters(session, registers);
}

bool hasLines(const Program &program, const debuginfo::Function &function) {
    return function.Entry && debuginfo::Lines_At(program.Info, *function.Entry).has_value();
}

} // namespace

RunEnd Stepping_RunTo(Session &session, uint16_t address, std::optional<uint8_t> sp) {
    TargetRegisters registers;
    for (;;) {
        bool stopped = false;
        if (!run(session, GoStep_GoUntil, address, &stopped, &registers))
            return RunEnd::Failed;
        if (stopped || registers.PC != address)
            return RunEnd::Elsewhere;
        // Above sp: a deeper call of the same function came back to the same address.
        if (!sp || registers.SP <= *sp)
            return RunEnd::Done;
    }
}

RunEnd Stepping_Line(Session &session, bool into) {
    const Program *program = session.Symbols();
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return RunEnd::Failed;
    if (!program || !debuginfo::Lines_At(program->Info, registers.PC))
        return RunEnd::NoLine;
    // A call through a function pointer being stepped into: where its callee returns to.
    std::optional<std::pair<uint16_t, uint8_t>> pointerCall;
    for (;;) {
        const mcs51isa::Instruction instruction =
            mcs51isa::Isa_Decode(registers.PC, program->CodeReader());
        const uint16_t next = static_cast<uint16_t>(registers.PC + instruction.Length);
        bool stopped = false;
        if (into && isCall(instruction) &&
            Frames_CallsThroughPointer(*program, next, instruction.Target().value_or(0))) {
            // Its own code pushes the pointer and returns into the callee: stepped through.
            pointerCall = {next, registers.SP};
            if (!run(session, GoStep_Step, 0, &stopped, &registers))
                return RunEnd::Failed;
            if (stopped)
                return RunEnd::Elsewhere;
        } else if (isCall(instruction)) {
            const debuginfo::Function *callee =
                debuginfo::Functions_At(program->Info, instruction.Target().value_or(0));
            if (into && callee && callee->Entry == instruction.Target() &&
                hasLines(*program, *callee)) {
                const std::optional<uint16_t> body = debuginfo::Functions_BreakAddress(
                    program->Info, *callee, program->CodeReader());
                if (!run(session, GoStep_Step, 0, &stopped, &registers))
                    return RunEnd::Failed;
                if (stopped || !body || *body == registers.PC)
                    return stopped ? RunEnd::Elsewhere : RunEnd::Done;
                return Stepping_RunTo(session, *body, std::nullopt);
            }
            const RunEnd end = Stepping_RunTo(session, next, registers.SP);
            if (end != RunEnd::Done)
                return end;
            if (!Target_ReadRegisters(session, &registers))
                return RunEnd::Failed;
        } else {
            if (!run(session, GoStep_Step, 0, &stopped, &registers))
                return RunEnd::Failed;
            if (stopped)
                return RunEnd::Elsewhere;
            // The pointer led to code without line records: run over it as over any call.
            if (instruction.Bytes[0] == Ret && pointerCall &&
                !debuginfo::Lines_At(program->Info, registers.PC)) {
                const auto [returnAddress, sp] = *pointerCall;
                pointerCall.reset();
                const RunEnd end = Stepping_RunTo(session, returnAddress, sp);
                if (end != RunEnd::Done)
                    return end;
                if (!Target_ReadRegisters(session, &registers))
                    return RunEnd::Failed;
            }
        }
        // A new line begins, or a loop's line begins again; code without records ends the
        // step there. Back in a caller mid-line, its line is run to its end.
        const PlaceDescription place = Location_Describe(program, registers.PC);
        if (place.File.empty() || place.LineStart)
            return RunEnd::Done;
    }
}

RunEnd Stepping_Finish(Session &session) {
    const Program *program = session.Symbols();
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return RunEnd::Failed;
    if (!program)
        return RunEnd::NoLine;
    std::vector<Frame> frames;
    const StackReader read = [&](uint8_t address, size_t count, std::vector<uint8_t> *bytes) {
        return Target_Read(session, registers, program->Code, debuginfo::AddressSpace::Idata,
                           address, count, bytes);
    };
    if (!Frames_Walk(*program, registers.PC, registers.SP, read, &frames))
        return RunEnd::Failed;
    for (const Frame &frame : frames)
        if (frame.ReturnSlot != 0)
            return Stepping_RunTo(session, frame.PC, static_cast<uint8_t>(frame.ReturnSlot - 2));
    return RunEnd::NoLine;
}
