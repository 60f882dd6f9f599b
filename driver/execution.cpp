#include "driver/execution.h"

#include "driver/address.h"
#include "driver/agdi.h"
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
// A probe that answered none of this many polls in a row has gone: the run ends there
// rather than wait for a halt it can no longer report.
constexpr int SilentPollLimit = 3;

HostBreakpoint untilRecord{};

bool conditionalEnabled() { return Driver.CondBpCount1 != 0 || Driver.CondBpCount2 != 0; }

bool sameCode(uint32_t a, uint32_t b) { return Addr_ToLinear(a) == Addr_ToLinear(b); }

void pumpOneMessage() {
    if (Driver.HostWindow)
        platform::Ui_PumpMessage(Driver.HostWindow);
}

// While a conditional breakpoint is enabled nothing is armed: the go steps instruction by
// instruction, checking each address, and keeps the host's window alive so that its stop
// reaches it.
void stepUntilStop(uint32_t untilAddress) {
    while (!Driver.HaltFlag) {
        const uint32_t missed = ICE_UnansweredTotal();
        if (!Step_One() || ICE_UnansweredTotal() != missed)
            return;
        Target_Invalidate();
        Driver.CurrentPC = PC_Read();
        if (Bp_CheckHit(Driver.CurrentPC) == Hit_Stop)
            return;
        if (untilAddress != Go_NoAddress && sameCode(Driver.CurrentPC, untilAddress))
            return;
        pumpOneMessage();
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

} // namespace

void Target_Invalidate() {
    Driver.RegistersValid = 0;
    Shadow_Forget(Addr_Make(Tag_Idata, 0x80), 0x80);
    Shadow_Forget(Addr_Make(Tag_Xdata, 0), 0x10000);
}

int Step_One() {
    if (ICE_IsRESET())
        return 0;
    ICE_Step();
    return 1;
}

bool Run_UntilHalt() {
    for (;;) {
        if (ICE_IsRESET())
            ICE_RunMcu();
        else
            ICE_ExitICE();
        int silentPolls = 0;
        while (!Driver.HaltFlag) {
            const uint32_t missed = ICE_UnansweredTotal();
            if (ICE_IsRY())
                break;
            silentPolls = ICE_UnansweredTotal() == missed ? 0 : silentPolls + 1;
            if (silentPolls == SilentPollLimit)
                return true;
            pumpOneMessage();
            platform::Sleep_Ms(PollMs);
        }
        platform::Sleep_Ms(SettleMs);
        if (Driver.HaltFlag)
            return true;
        // A halt at an address that no slot holds is not one of ours: run on.
        if (ICE_FindBP(ICE_ReadPC()) != ICE_NoSlot)
            return false;
    }
}

void Go_Run(uint32_t untilAddress) {
    Driver.UntilBreakpoint = nullptr;
    if (Driver.HaltFlag) {
        Driver.HaltFlag = 0; // a stop that came first cancels the go
        return;
    }
    if (conditionalEnabled())
        Host_Print("Application does not run in real time because of conditional "
                   "breakpoint(s) !\n");
    else
        Bp_ArmAll(1, untilAddress);

    if (conditionalEnabled()) {
        stepUntilStop(untilAddress);
    } else {
        // Off a breakpoint at the go-until address first; a hit counted here is not counted
        // again when the target runs on.
        bool stop = false;
        if (Bp_IsExecAt(untilAddress)) {
            Step_One();
            Target_Invalidate();
            stop = Bp_CheckHit(Driver.CurrentPC) == Hit_Stop;
        }
        while (!stop && !Driver.HaltFlag) {
            armUntil(untilAddress);
            const bool stopRequested = Run_UntilHalt();
            disarmUntil();
            if (Driver.SessionEnded)
                return; // armed as it stands; the next connect starts afresh
            Driver.CurrentPC = PC_Read();
            if (stopRequested)
                break;
            if (untilAddress != Go_NoAddress && sameCode(Driver.CurrentPC, untilAddress))
                break;
            // Passing counts and breakpoint commands run on; a hit or a slot of ours stops.
            stop = Bp_CheckHit(Driver.CurrentPC) != Hit_GoOn;
        }
    }
    Bp_ArmAll(0, untilAddress);
}

uint32_t AG_GoStep(uint32_t code, uint32_t count, uint32_t *address) {
    if (Driver.SessionEnded)
        return 0;
    Export_Begin();
    uint32_t answer = 0;
    switch (code & 0xFFFF) {
    case GoStep_Stop:
        Driver.HaltFlag = 1;
        if (Driver.TargetRunning)
            ICE_SetInterrupt();
        Driver.TargetRunning = 0;
        Target_Invalidate();
        Driver.HistoryCount = 0;
        answer = 1;
        break;
    case GoStep_Step:
        Driver.TargetRunning = 1;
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
    if (!Driver.SessionEnded) {
        Regs_Read();
        if (Driver.HostCurrentPC)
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
