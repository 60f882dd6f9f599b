#include "driver/execution.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/answer_watch.h"
#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/host_output.h"
#include "driver/ice/ice.h"
#include "driver/registers.h"
#include "driver/session.h"
#include "driver/shadow.h"
#include "platform/sys.h"
#include "platform/ui.h"

namespace {

constexpr uint32_t PollMs = 30;
constexpr uint32_t SettleMs = 10;

HostBreakpoint untilRecord{};
// A stop request whose interrupt the link refused: sent again while the go polls.
bool interruptPending = false;

bool conditionalEnabled() { return Driver.CondBpCount1 != 0 || Driver.CondBpCount2 != 0; }

bool sameCode(uint32_t a, uint32_t b) { return Addr_ToLinear(a) == Addr_ToLinear(b); }

bool reachedUntil(uint32_t untilAddress) {
    return untilAddress != Go_NoAddress && sameCode(Driver.CurrentPC, untilAddress);
}

// How long the probe has answered nothing, leaving out the time spent in the host's own
// messages: a host that keeps a dialog open is not a probe that fell silent.
class SilenceClock {
  public:
    void Answered() {
        since_ = platform::Clock_Ms();
        excluded_ = 0;
    }
    void Exclude(uint64_t ms) { excluded_ += ms; }
    bool Expired() const { return platform::Clock_Ms() - since_ - excluded_ >= Go_SilenceLimitMs; }

  private:
    uint64_t since_ = platform::Clock_Ms();
    uint64_t excluded_ = 0;
};

void pumpOneMessage(SilenceClock &silence) {
    if (!Driver.HostWindow)
        return;
    const uint64_t before = platform::Clock_Ms();
    platform::Ui_PumpMessage(Driver.HostWindow);
    silence.Exclude(platform::Clock_Ms() - before);
}

void waitOnePoll(SilenceClock &silence) {
    pumpOneMessage(silence);
    platform::Sleep_Ms(PollMs);
}

// Repeats an exchange-made read until every exchange of it is answered, or until the probe
// has been silent for the limit. A link that lost one byte refuses calls for a few seconds;
// the refusals it recovers from are no failure.
template <typename Read> bool readAnswered(SilenceClock &silence, Read read) {
    const AnswerWatch all;
    for (;;) {
        const AnswerWatch attempt;
        read();
        if (attempt.AllAnswered()) {
            silence.Answered();
            ICE_ForgiveUnanswered(all.Unanswered());
            return true;
        }
        if (silence.Expired())
            return false;
        waitOnePoll(silence);
    }
}

void resendInterrupt() {
    if (!interruptPending)
        return;
    const AnswerWatch watch;
    ICE_SetInterrupt();
    if (watch.AllAnswered())
        interruptPending = false;
    else
        ICE_ForgiveUnanswered(watch.Unanswered());
}

bool startTarget() {
    const AnswerWatch watch;
    if (ICE_IsRESET())
        ICE_RunMcu();
    else
        ICE_ExitICE();
    return watch.AllAnswered();
}

// While a conditional breakpoint is enabled nothing is armed: the go steps instruction by
// instruction, checking each address, and keeps the host's window alive so that its stop
// reaches it. A step the link refused is tried again until the probe has been silent for
// the limit.
void stepUntilStop(uint32_t untilAddress) {
    SilenceClock silence;
    AnswerWatch refused;
    while (!Driver.HaltFlag) {
        const AnswerWatch attempt;
        const int stepped = Step_One();
        if (!attempt.AllAnswered()) {
            if (silence.Expired())
                return; // unforgiven: the go ends reporting the silence
            waitOnePoll(silence);
            continue;
        }
        ICE_ForgiveUnanswered(refused.Unanswered());
        refused = AnswerWatch();
        silence.Answered();
        if (!stepped)
            return; // held in reset
        Target_Invalidate();
        if (!readAnswered(silence, [] { Driver.CurrentPC = PC_Read(); }))
            return;
        if (Bp_CheckHit(Driver.CurrentPC) == Hit_Stop || reachedUntil(untilAddress))
            return;
        pumpOneMessage(silence);
        if (Driver.SessionEnded)
            return;
    }
}

// The go-until slot, unless a breakpoint of the host's list already covers the address.
void armUntil(uint32_t untilAddress) {
    untilRecord.Flags &= ~Bp_Enabled;
    if (Driver.UntilBreakpoint != nullptr || untilAddress == Go_NoAddress)
        return;
    untilRecord = {};
    untilRecord.Flags = Bp_KindExec | Bp_Enabled;
    untilRecord.Address = untilAddress;
    untilRecord.Count = 1;
    untilRecord.Count2 = 1;
    Driver.UntilBreakpoint = &untilRecord;
    Bp_Program(1, &untilRecord);
}

void disarmUntil() {
    if ((untilRecord.Flags & Bp_Enabled) == 0)
        return;
    Bp_Program(0, &untilRecord);
    untilRecord.Flags &= ~Bp_Enabled;
    Driver.UntilBreakpoint = nullptr;
}

enum class StepOff { Run, Stop };

// One instruction off the breakpoint the target stands on: the probe would otherwise halt
// where it stands, or, executing the first instruction before it compares, pass a
// breakpoint at the next one. The address stepped to ends a go-until and is a hit of its
// breakpoint; the address the go began at is never counted. A step that was refused, or
// whose answer was lost, is sent again only while the PC shows the target where it began,
// so that no instruction is stepped twice unseen.
StepOff stepOffBreakpoint(uint32_t untilAddress, SilenceClock &silence, bool *again) {
    *again = false;
    const uint32_t start = Driver.CurrentPC;
    uint32_t refused = 0;
    for (;;) {
        const AnswerWatch attempt;
        const int stepped = Step_One();
        const uint32_t lost = attempt.Unanswered();
        if (lost == 0 && !stepped)
            return StepOff::Run; // held in reset: the run starts the core
        Target_Invalidate();
        if (!readAnswered(silence, [] { Driver.CurrentPC = PC_Read(); }))
            return StepOff::Stop;
        refused += lost;
        if (lost == 0 || !sameCode(Driver.CurrentPC, start))
            break;
        if (silence.Expired() || Driver.HaltFlag)
            return StepOff::Stop;
        waitOnePoll(silence);
    }
    ICE_ForgiveUnanswered(refused);
    if (reachedUntil(untilAddress))
        return StepOff::Stop;
    switch (Bp_CheckHit(Driver.CurrentPC)) {
    case Hit_Stop:
        return StepOff::Stop;
    case Hit_GoOn:
        *again = true;
        return StepOff::Run;
    default:
        return StepOff::Run;
    }
}

void runInRealTime(uint32_t untilAddress) {
    SilenceClock silence;
    bool stepOff = Bp_IsExecAt(Driver.CurrentPC) != 0;
    while (!Driver.HaltFlag) {
        while (stepOff) {
            if (stepOffBreakpoint(untilAddress, silence, &stepOff) == StepOff::Stop)
                return;
            // A breakpoint that goes on, at an instruction that jumps to itself, is stepped
            // off again and again: the host's stop must still reach the go.
            pumpOneMessage(silence);
            if (Driver.HaltFlag || Driver.SessionEnded)
                return;
        }
        armUntil(untilAddress);
        const RunEnd end = Run_UntilHalt();
        disarmUntil();
        if (Driver.SessionEnded || end == RunEnd::Silent)
            return;
        if (!readAnswered(silence, [] { Driver.CurrentPC = PC_Read(); }))
            return;
        if (end == RunEnd::Stopped || reachedUntil(untilAddress))
            return;
        // Passing counts and breakpoint commands run on; a hit or a slot of ours stops.
        if (Bp_CheckHit(Driver.CurrentPC) != Hit_GoOn)
            return;
        stepOff = true;
    }
}

} // namespace

uint32_t Go_SilenceLimitMs = 10000;

void Target_Invalidate() {
    Driver.RegistersValid = 0;
    Shadow_ForgetData();
}

int Step_One() {
    if (ICE_IsRESET())
        return 0;
    ICE_Step();
    return 1;
}

RunEnd Run_UntilHalt() {
    SilenceClock silence;
    const AnswerWatch run;
    for (;;) {
        bool started = false;
        for (;;) {
            resendInterrupt();
            if (!started) {
                started = startTarget();
                // The target may halt at once: it is asked before the first wait.
                if (started) {
                    silence.Answered();
                    continue;
                }
            } else {
                const AnswerWatch poll;
                const bool halted = ICE_IsRY();
                if (poll.AllAnswered()) {
                    silence.Answered();
                    if (halted)
                        break;
                }
            }
            if (silence.Expired())
                return RunEnd::Silent;
            // The session's end released the target, which no longer halts for us.
            if (Driver.HaltFlag && Driver.SessionEnded)
                return RunEnd::Stopped;
            waitOnePoll(silence);
        }
        platform::Sleep_Ms(SettleMs);
        // A stop request ends the run only now that the target is seen halted.
        if (Driver.HaltFlag) {
            ICE_ForgiveUnanswered(run.Unanswered());
            return RunEnd::Stopped;
        }
        uint8_t slot = ICE_NoSlot;
        if (!readAnswered(silence, [&slot] { slot = ICE_FindBP(ICE_ReadPC()); }))
            return RunEnd::Silent;
        // A halt at an address that no slot holds is not one of ours: run on.
        if (slot != ICE_NoSlot) {
            ICE_ForgiveUnanswered(run.Unanswered());
            return RunEnd::Halted;
        }
    }
}

void Go_Run(uint32_t untilAddress) {
    Driver.UntilBreakpoint = nullptr;
    interruptPending = false;
    if (Driver.HaltFlag) {
        Driver.HaltFlag = 0; // a stop that came first cancels the go
        return;
    }
    Bp_ClearArmed();
    if (conditionalEnabled())
        Host_Print("Application does not run in real time because of conditional "
                   "breakpoint(s) !\n");
    else
        Bp_ArmAll(1, untilAddress);

    if (conditionalEnabled())
        stepUntilStop(untilAddress);
    else
        runInRealTime(untilAddress);
    if (Driver.SessionEnded)
        return; // armed as it stands; the next connect starts afresh
    Bp_ArmAll(0, untilAddress);
}

uint32_t AG_GoStep(uint32_t code, uint32_t count, uint32_t *address) {
    if (Driver.SessionEnded)
        return 0;
    Export_Begin();
    uint32_t answer = 0;
    // A stop that reaches a go under way leaves the reading of where the target halted to
    // that go: the target may not have halted yet.
    const bool stopDuringRun = (code & 0xFFFF) == GoStep_Stop && Driver.TargetRunning;
    switch (code & 0xFFFF) {
    case GoStep_Stop:
        Driver.HaltFlag = 1;
        if (Driver.TargetRunning) {
            const AnswerWatch watch;
            ICE_SetInterrupt();
            // A go under way sends it again once the link answers.
            if (!watch.AllAnswered()) {
                interruptPending = true;
                ICE_ForgiveUnanswered(watch.Unanswered());
            }
        }
        Driver.TargetRunning = 0;
        Target_Invalidate();
        Driver.HistoryCount = 0;
        answer = 1;
        break;
    case GoStep_Step:
        Driver.TargetRunning = 1;
        Bp_ClearArmed();
        while (count != 0 && !Driver.HaltFlag && Step_One())
            --count;
        break;
    case GoStep_GoUntil:
    case GoStep_Go:
        Driver.TargetRunning = 1;
        Go_Run((code & 0xFFFF) == GoStep_Go || address == nullptr ? Go_NoAddress : *address);
        break;
    default:
        Export_End();
        return 0;
    }
    if ((code & 0xFFFF) != GoStep_Stop) {
        Driver.HaltFlag = 0;
        Target_Invalidate();
        Driver.TargetRunning = 0;
        Driver.HistoryCount = 0;
    }
    if (!Driver.SessionEnded && !stopDuringRun) {
        // No PC is invented for a target that did not say where it stands.
        if (Regs_Read() == TargetState::Unknown)
            Host_Print("*** Error: %s\n", "the target did not answer: its state is unknown");
        else if (Driver.HostCurrentPC)
            *Driver.HostCurrentPC = Driver.RegisterImage.PC;
    }
    Export_End();
    return answer;
}

uint32_t AG_Serial(uint32_t code, uint32_t first, uint32_t second, uint32_t third) {
    if (Driver.SessionEnded)
        return 0;
    if (code == 1 && Driver.HostWindow) {
        uint32_t words[5] = {first, second, 0, 0, third};
        platform::Ui_SendMessage(Driver.HostWindow, Driver.HostMessage, HostMessage_Serial,
                                 reinterpret_cast<intptr_t>(words));
    }
    return 0;
}

uint32_t AG_HistFunc(uint32_t code, uint32_t index, uint32_t direction) {
    if (Driver.SessionEnded)
        return 0;
    if (code == HistFunc_Count && Driver.TargetRunning)
        return 0;
    uint32_t answer = 0;
    switch (code) {
    case HistFunc_Walk:
        if (Driver.HistoryCount == 0)
            answer = 0;
        else if (direction != 0)
            answer = index < Driver.HistoryCount ? index + 1 : 0;
        else
            answer = index > 0 ? index - 1 : 0;
        break;
    case HistFunc_Entry:
        answer = index < HistoryTable_Size ? Driver.HistoryTable[index] | Addr_CodeForm : 0;
        break;
    case HistFunc_Count:
        answer = Driver.HistoryCount;
        break;
    default:
        break;
    }
    Session_CloseIfEnded();
    return answer;
}
