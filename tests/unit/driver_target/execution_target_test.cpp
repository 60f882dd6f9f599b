// Stop, step, go and go-until of a program on the simulated probe, with the host's
// breakpoints, their counts and commands, and conditional breakpoints.
#include "execution_fixture.h"

using testing::ElementsAre;

namespace {

TEST_F(Execution, AStopBeforeAGoCancelsThatGoOnly) {
    ConnectCounter();
    Break("tick");
    EXPECT_EQ(AG_GoStep(GoStep_Stop, 0, nullptr), 1u);
    EXPECT_EQ(Go(), 0u);
    EXPECT_EQ(probe->Probe().state(), probe::RunState::Reset); // never started
    EXPECT_EQ(Go(), 0u);
    EXPECT_EQ(hostPC, At("tick"));
    EXPECT_EQ(Driver.TargetRunning, 0);
}

TEST_F(Execution, StepsMoveOneInstructionEachAndNoneInReset) {
    Connect("registers");
    AG_Init(AgInit_ResetTarget, nullptr);
    probe->Exchanged.clear();
    EXPECT_EQ(AG_GoStep(GoStep_Step, 3, nullptr), 0u);
    EXPECT_EQ(Sent(StepInterrupt), 0u);

    GoUntil("use_registers");
    probe->Exchanged.clear();
    AG_GoStep(GoStep_Step, 3, nullptr); // mov sp; mov psw; mov r0
    EXPECT_EQ(Sent(StepInterrupt), 3u);
    EXPECT_EQ(hostPC, At("use_registers") + 8);
    AG_GoStep(GoStep_Step, 1, nullptr); // mov r1
    EXPECT_EQ(hostPC, At("bank0_here"));
}

TEST_F(Execution, AGoArmsTheEnabledBreakpointsAndClearsThemAfter) {
    ConnectCounter();
    Break("tick");
    Break("milestone");
    Go();
    EXPECT_EQ(hostPC, At("tick"));
    EXPECT_EQ(Sent(SetBpAddress), 4u); // two slots written, then zeroed
    EXPECT_EQ(probe->Probe().registers().enableMask(), 0);
    EXPECT_EQ(Driver.ArmDepth, 0u);
}

// The run loop asks whether the target halted before it first waits: a go whose target
// halts at once neither sleeps a poll period nor takes one of the host's messages.
TEST_F(Execution, AGoThatHaltsAtOnceIsSeenAtTheFirstPoll) {
    ConnectCounter();
    Break("tick");
    constexpr uintptr_t OwnMessage = 98;
    int dispatched = 0;
    host.OnOwnMessage = [&dispatched](uintptr_t first) { dispatched += first == OwnMessage; };
    platform::Ui_PostMessage(host.Window, TestHostMessage, OwnMessage, 0);
    Go();
    EXPECT_EQ(hostPC, At("tick"));
    EXPECT_EQ(dispatched, 0);
    host.PumpPosted();
    EXPECT_EQ(dispatched, 1);
}

TEST_F(Execution, GoUntilAnAddressWithAndWithoutABreakpointThere) {
    ConnectCounter();
    GoUntil("tick");
    EXPECT_EQ(hostPC, At("tick"));
    EXPECT_EQ(Driver.UntilBreakpoint, nullptr);
    EXPECT_EQ(probe->Probe().registers().enableMask(), 0);

    Break("milestone");
    GoUntil("milestone");
    EXPECT_EQ(hostPC, At("milestone"));
    EXPECT_EQ(Calls(), 5);
}

TEST_F(Execution, ACountPassesHitsAndStopsAtTheLast) {
    ConnectCounter();
    HostBreakpoint &bp = Break("tick", 3);
    Go();
    EXPECT_EQ(hostPC, At("tick"));
    EXPECT_EQ(Calls(), 2); // two calls completed before the third hit
    EXPECT_EQ(bp.Count, 1u);
}

TEST_F(Execution, ABreakpointCommandGoesToTheHostAndTheProgramRunsOn) {
    ConnectCounter();
    Break("tick", 1, "echo hit\n");
    GoUntil("milestone");
    EXPECT_EQ(hostPC, At("milestone"));
    const auto commands = host.Texts("command");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "echo hit\n"), 5);
}

TEST_F(Execution, TheHostsStopEndsAFreeRun) {
    ConnectCounter();
    host.OnOwnMessage = [](uintptr_t first) {
        if (first == StopButton)
            AG_GoStep(GoStep_Stop, 0, nullptr);
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    Go();
    EXPECT_EQ(probe->Probe().state(), probe::RunState::Halted);
    EXPECT_EQ(Driver.HaltFlag, 0);
    GoUntil("milestone"); // the stop was used up: this go runs
    EXPECT_EQ(hostPC, At("milestone"));
}

TEST_F(Execution, AConditionalBreakpointTurnsTheGoIntoSteps) {
    ConnectCounter();
    GoUntil("tick");
    probe->Exchanged.clear();
    HostBreakpoint &conditional = Break("main", 1, nullptr, Bp_KindCond1);
    HostBreakpoint &milestone = Break("milestone");
    Go(); // counts the conditional breakpoint, then steps to the breakpoint it reaches
    EXPECT_EQ(Driver.CondBpCount1, 1u);
    EXPECT_EQ(hostPC, At("milestone"));
    EXPECT_EQ(Sent(SetBpAddress), 0u);
    EXPECT_GT(Sent(StepInterrupt), 10u);

    // Counted at the last arming: the next go says so, and only the host can stop it.
    host.Events.clear();
    milestone.Flags &= ~Bp_Enabled;
    host.OnOwnMessage = [](uintptr_t first) {
        if (first == StopButton)
            AG_GoStep(GoStep_Stop, 0, nullptr);
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    Go();
    EXPECT_THAT(host.Texts("output"), ElementsAre("Application does not run in real time "
                                                  "because of conditional breakpoint(s) !\n"));
    EXPECT_EQ(Driver.TargetRunning, 0);
    EXPECT_EQ(Driver.HaltFlag, 0);
    conditional.Flags &= ~Bp_Enabled;
}

TEST_F(Execution, ASessionEndedDuringAGoLeavesNoArmingForTheNext) {
    ConnectCounter();
    host.OnOwnMessage = [](uintptr_t first) {
        if (first == StopButton) {
            AG_GoStep(GoStep_Stop, 0, nullptr);
            AG_Init(AgInit_EndSession, nullptr);
        }
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    HostBreakpoint &unreached = Break("tick");
    unreached.Address = 0xFF001F00; // beyond the program: the go runs until the host acts
    Go();
    EXPECT_EQ(Driver.ArmDepth, 1u);
    unreached.Flags &= ~Bp_Enabled;
    Break("tick");

    host.OnOwnMessage = nullptr;
    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
    AG_Init(AgInit_ResetTarget, nullptr);
    Go();
    EXPECT_EQ(hostPC, At("tick"));
}

TEST_F(Execution, AProbeThatFallsSilentEndsAFreeRun) {
    const ShortLinkWaits waits;
    ConnectCounter();
    ProbeLink *link = probe.get();
    host.OnOwnMessage = [link](uintptr_t first) {
        if (first == StopButton)
            link->Silent = true; // unplugged while the target runs
    };
    platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    Go(); // no breakpoint: only the silence can end it
    EXPECT_EQ(Driver.TargetRunning, 0);
    EXPECT_THAT(host.Texts("output"), testing::Contains(testing::HasSubstr("did not answer")));
}

TEST_F(Execution, TheHistoryStaysEmpty) {
    ConnectCounter();
    Driver.HistoryTable[5] = 0x1234;
    EXPECT_EQ(AG_HistFunc(HistFunc_Count, 0, 0), 0u);
    EXPECT_EQ(AG_HistFunc(HistFunc_Walk, 3, 1), 0u);
    EXPECT_EQ(AG_HistFunc(HistFunc_Entry, 5, 0), 0xFF001234u);
    EXPECT_EQ(AG_HistFunc(HistFunc_Entry, 300, 0), 0u);
    Driver.TargetRunning = 1;
    Driver.HistoryCount = 4;
    EXPECT_EQ(AG_HistFunc(HistFunc_Count, 0, 0), 0u);
}

TEST_F(Execution, SerialHandsTheHostFiveWords) {
    ConnectCounter();
    EXPECT_EQ(AG_Serial(1, 0x11, 0x22, 0x33), 0u);
    EXPECT_EQ(host.Events.back().Kind, "serial 11 22 0 0 33");
}

} // namespace
