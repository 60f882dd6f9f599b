#include "host/source/stepping.h"

#include "driver/agdi.h"
#include "host/arguments.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/interrupt.h"
#include "host/session.h"
#include "host/source/frames.h"
#include "host/source/location.h"
#include "host/source/straight_run.h"
#include "host/source/target.h"

namespace {

constexpr uint8_t Ret = 0x22;
// Shorter straight runs are stepped. A step is 22 exchanges (3 and the driver's register
// read); a go-until about 50 (it arms slots, finds the halt's slot, disarms) and a 10 ms
// settle: as much as four steps.
constexpr int ShortestRunToGo = 4;

// Where the halted program is: the PC the driver hands over after every run, and SP, read
// only when a run needs it.
struct Position {
    uint16_t PC = 0;
    std::optional<uint8_t> SP;
};

// One driver run; false when the probe did not answer or qbhost is quitting. stopped: a
// stop request ended it.
bool run(Session &session, uint32_t code, uint16_t address, bool *stopped, Position *position) {
    uint32_t until = TargetAddress{&Space_Code, address}.Tagged();
    *stopped = session.Host().RunTarget(code, 1, &until, nullptr);
    if (Interrupt_QuitRequested() || !session.Answered())
        return false;
    *position = {static_cast<uint16_t>(session.Host().CurrentPC()), std::nullopt};
    return true;
}

bool knowSp(Session &session, Position *position) {
    uint8_t sp = 0;
    if (position->SP)
        return true;
    if (!Target_ReadStackPointer(session, &sp))
        return false;
    position->SP = sp;
    return true;
}

RunEnd runTo(Session &session, uint16_t address, std::optional<uint8_t> sp, Position *position) {
    for (;;) {
        bool stopped = false;
        if (!run(session, GoStep_GoUntil, address, &stopped, position))
            return RunEnd::Failed;
        if (stopped || position->PC != address)
            return RunEnd::Elsewhere;
        if (!sp)
            return RunEnd::Done;
        if (!knowSp(session, position))
            return RunEnd::Failed;
        // Above sp: a deeper call of the same function came back to the same address.
        if (*position->SP <= *sp)
            return RunEnd::Done;
    }
}

// One C line run from the PC: straight runs by go-until, the instructions that may leave them
// one at a time, each end judged as a single step's would be.
class LineRun {
  public:
    LineRun(Session &session, const Program &program, bool into, Position start)
        : session_(session), program_(program), into_(into), position_(start) {}

    RunEnd Run() {
        for (;;) {
            const StraightRun straight = StraightRun_From(program_, position_.PC, into_);
            const std::optional<RunEnd> end =
                worthAGo(straight) ? runStraight(straight) : stepOne();
            if (end)
                return *end;
            // A new line begins, or a loop's line begins again; code without records ends
            // the step there. Back in a caller mid-line, its line is run to its end.
            const PlaceDescription place = Location_Describe(&program_, position_.PC);
            if (place.File.empty() || place.LineStart)
                return RunEnd::Done;
        }
    }

  private:
    // Calls need the go-until in any case; without them a short run is cheaper stepped.
    bool worthAGo(const StraightRun &straight) {
        return straight.Calls || straight.Instructions >= ShortestRunToGo;
    }

    // An end when the run ends the step elsewhere than at the run's end.
    std::optional<RunEnd> runStraight(const StraightRun &straight) {
        if (!knowSp(session_, &position_))
            return RunEnd::Failed;
        // An interrupt or a call inside the run may reach its end deeper in the stack.
        const auto sp = static_cast<uint8_t>(*position_.SP + straight.StackChange);
        return unlessDone(runTo(session_, straight.End, sp, &position_));
    }

    // The instruction at the PC alone; an end when the step ends with it.
    std::optional<RunEnd> stepOne() {
        const mcs51isa::Instruction instruction =
            mcs51isa::Isa_Decode(position_.PC, program_.CodeReader());
        const auto next = static_cast<uint16_t>(position_.PC + instruction.Length);
        const uint16_t target = instruction.Target().value_or(0);
        if (StraightRun_IsCall(instruction) && into_ &&
            Frames_CallsThroughPointer(program_, next, target)) {
            // Its own code pushes the pointer and returns into the callee: stepped through.
            if (!knowSp(session_, &position_))
                return RunEnd::Failed;
            pointerCall_ = {next, *position_.SP};
            return step();
        }
        if (StraightRun_IsCall(instruction) && into_ && StraightRun_Enters(program_, instruction)) {
            const debuginfo::Function *callee = debuginfo::Functions_At(program_.Info, target);
            const std::optional<uint16_t> body =
                debuginfo::Functions_BreakAddress(program_.Info, *callee, program_.CodeReader());
            if (const std::optional<RunEnd> end = step())
                return end;
            if (!body || *body == position_.PC)
                return RunEnd::Done;
            return runTo(session_, *body, std::nullopt, &position_);
        }
        if (StraightRun_IsCall(instruction)) {
            if (!knowSp(session_, &position_))
                return RunEnd::Failed;
            return unlessDone(runTo(session_, next, *position_.SP, &position_));
        }
        if (const std::optional<RunEnd> end = step())
            return end;
        // The pointer led to code without line records: run over it as over any call.
        if (instruction.Bytes[0] == Ret && pointerCall_ &&
            !debuginfo::Lines_At(program_.Info, position_.PC)) {
            const auto [returnAddress, sp] = *pointerCall_;
            pointerCall_.reset();
            return unlessDone(runTo(session_, returnAddress, sp, &position_));
        }
        return std::nullopt;
    }

    std::optional<RunEnd> step() {
        bool stopped = false;
        if (!run(session_, GoStep_Step, 0, &stopped, &position_))
            return RunEnd::Failed;
        return stopped ? std::optional<RunEnd>(RunEnd::Elsewhere) : std::nullopt;
    }

    static std::optional<RunEnd> unlessDone(RunEnd end) {
        return end == RunEnd::Done ? std::nullopt : std::optional<RunEnd>(end);
    }

    Session &session_;
    const Program &program_;
    const bool into_;
    Position position_;
    // A call through a function pointer being stepped into: where its callee returns to.
    std::optional<std::pair<uint16_t, uint8_t>> pointerCall_;
};

} // namespace

RunEnd Stepping_RunTo(Session &session, uint16_t address, std::optional<uint8_t> sp) {
    Position position;
    return runTo(session, address, sp, &position);
}

RunEnd Stepping_Line(Session &session, bool into) {
    const Program *program = session.Symbols();
    // A full read first: the PC may have been written, or the target reset, since the last run.
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return RunEnd::Failed;
    if (!program || !debuginfo::Lines_At(program->Info, registers.PC))
        return RunEnd::NoLine;
    return LineRun(session, *program, into, {registers.PC, registers.SP}).Run();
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
