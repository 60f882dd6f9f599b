// Runs end where the target really stands, and nothing armed outlives its go: go-until with
// breakpoints on the way, a link that refuses calls for a while, a stop the link refused,
// breakpoints deleted while the target runs.
#include "execution_fixture.h"

#include "driver/ice/exchange.h"

namespace {

// NOPs at 0-5, then a jump back to 0.
const std::vector<uint8_t> NopLoop = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xF8};

class ExecutionTruth : public Execution {
  protected:
    void ConnectNops(uint32_t standAt) {
        ConnectCode(NopLoop);
        RunTo(standAt);
        AG_RegAcc(Regs_CodeRead, RegId_PC, &hostPC);
        probe->Exchanged.clear();
    }
    uint32_t GoUntilOffset(uint32_t offset) {
        uint32_t address = 0xFF000000 | offset;
        return AG_GoStep(GoStep_GoUntil, 0, &address);
    }
    uint32_t ProbePC() { return probe->Probe().core().pc(); }
    // A new probe and no breakpoints: the next case of a table.
    void StartAgain() {
        probe.reset(); // its entry points go before the next one's come
        probe = std::make_unique<ProbeLink>();
        records.clear();
        first = nullptr;
    }
};

TEST_F(ExecutionTruth, GoUntilStopsThereWhateverBreakpointsStandOnTheWay) {
    struct Case {
        const char *Name;
        uint32_t StandAt;
        uint32_t Until;
        std::vector<uint32_t> Breakpoints;
        uint32_t EndsAt;
    };
    const Case cases[] = {
        {"breakpoint at the until address, none at the start", 4, 5, {1, 5}, 5},
        {"from a breakpoint to a later one", 1, 5, {1, 5}, 5},
        {"the stepped-to address holds a breakpoint", 1, 5, {1, 2}, 2},
        {"until the address it stands on: once round", 3, 3, {3}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartAgain();
        ConnectNops(c.StandAt);
        for (const uint32_t at : c.Breakpoints)
            BreakAt(at);
        StopAfterPolls(100); // a go that missed its address ends all the same
        GoUntilOffset(c.Until);
        EXPECT_EQ(hostPC, 0xFF000000 | c.EndsAt);
        EXPECT_EQ(ProbePC(), c.EndsAt);
        EXPECT_EQ(probe->Probe().registers().enableMask(), 0);
    }
}

TEST_F(ExecutionTruth, ABreakpointCountsItsHitsButNeverTheAddressTheGoBeganAt) {
    ConnectNops(1);
    HostBreakpoint &bp = BreakAt(1, 3);
    StopAfterPolls(100);
    Go();
    EXPECT_EQ(hostPC, 0xFF000001u);
    EXPECT_EQ(bp.Count, 1u);
    EXPECT_EQ(Sent(StepInterrupt), 3u); // off the start, then off each passed hit
}

TEST_F(ExecutionTruth, AStepOffTheLinkRefusedEndsTheGoWhereItShould) {
    ConnectNops(1);
    BreakAt(1);
    BreakAt(2);
    probe->RefusalsFrom = StepInterrupt; // the first step off, and a PC read after it
    probe->Refusals = 2;
    StopAfterPolls(100);
    Go();
    EXPECT_EQ(hostPC, 0xFF000002u);
    EXPECT_EQ(ProbePC(), 2u);
    EXPECT_THAT(host.Texts("output"), testing::IsEmpty());
}

TEST_F(ExecutionTruth, ABreakpointThatGoesOnAtAJumpToItselfStillHearsTheStop) {
    ConnectCode({0x00, 0x80, 0xFE}); // NOP, then SJMP $
    RunTo(1);
    AG_RegAcc(Regs_CodeRead, RegId_PC, &hostPC);
    HostBreakpoint &bp = BreakAt(1, 0xFFFFFFFF); // every hit counted and passed
    StopAfterPolls(20);
    Go();
    EXPECT_EQ(hostPC, 0xFF000001u);
    EXPECT_LT(bp.Count, 0xFFFFFFFFu);
    EXPECT_EQ(probe->Probe().state(), probe::RunState::Halted);
}

TEST_F(ExecutionTruth, ABreakpointTheLinkRefusedToArmIsArmedOnceItRecovers) {
    ConnectCounter();
    Break("milestone");
    probe->RefusalsFrom = SetBpAddress; // every try of the slot's address, and a few more
    probe->Refusals = ExchangeAttempts + 5;
    StopAfterPolls(200); // a go that armed nothing ends all the same
    Go();
    EXPECT_EQ(hostPC, At("milestone"));
    EXPECT_THAT(host.Texts("output"), testing::IsEmpty());
}

TEST_F(ExecutionTruth, AGoRidesOutALinkThatRefusesCallsForAWhile) {
    ConnectCounter();
    Break("milestone");
    probe->CyclesPerExchange = 20; // the milestone is many polls away
    ProbeLink *link = probe.get();
    host.OnOwnMessage = [link](uintptr_t first) {
        if (first == StopButton)
            link->Refusals = 400; // about twenty polls: a lost byte's worth
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    Go();
    EXPECT_EQ(hostPC, At("milestone"));
    EXPECT_EQ(Calls(), 5);
    EXPECT_THAT(host.Texts("output"), testing::IsEmpty());
}

TEST_F(ExecutionTruth, AStopTheLinkRefusedIsSentAgainAndTheGoEndsHalted) {
    ConnectCounter();
    ProbeLink *link = probe.get();
    host.OnOwnMessage = [link](uintptr_t first) {
        if (first != StopButton)
            return;
        link->Refusals = 100; // every attempt of the interrupt and a few polls after
        AG_GoStep(GoStep_Stop, 0, nullptr);
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    Go();
    EXPECT_EQ(probe->Probe().state(), probe::RunState::Halted);
    EXPECT_EQ(hostPC, 0xFF000000 | ProbePC());
    EXPECT_THAT(host.Texts("output"), testing::IsEmpty());
}

TEST_F(ExecutionTruth, AStepThatCannotSayWhereItEndedLeavesTheHostsPCAlone) {
    const ShortLinkWaits waits;
    ConnectCounter();
    GoUntil("tick");
    hostPC = 0x12345678;
    probe->Silent = true;
    AG_GoStep(GoStep_Step, 1, nullptr);
    EXPECT_EQ(hostPC, 0x12345678u);
    EXPECT_THAT(host.Texts("output"), testing::Contains(testing::HasSubstr("state is unknown")));
}

TEST_F(ExecutionTruth, BreakpointsChangedWhileTheTargetRunsLeaveNoSlotBehind) {
    struct Case {
        const char *Name;
        std::function<void(HostBreakpoint &)> During;
    };
    const Case cases[] = {
        {"deleted", [this](HostBreakpoint &bp) { Unlink(bp); }},
        {"disabled", [](HostBreakpoint &bp) { bp.Flags &= ~Bp_Enabled; }},
        {"a conditional one enabled",
         [this](HostBreakpoint &) { Break("main", 1, nullptr, Bp_KindCond1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StartAgain();
        ConnectCounter();
        HostBreakpoint &unreached = BreakAt(0x1F00); // beyond the program
        host.OnOwnMessage = [this, &c, &unreached](uintptr_t message) {
            if (message == StopButton) {
                c.During(unreached);
                AG_GoStep(GoStep_Stop, 0, nullptr);
            }
        };
        platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
        Go();
        EXPECT_EQ(probe->Probe().registers().enableMask(), 0);
    }
}

} // namespace
