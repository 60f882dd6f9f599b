#include "core_fixture.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using SimCoreTimers = CoreTest;

// Runs NOPs (one machine cycle each) for the given number of cycles.
void idleFor(mcs51::Core &core, uint64_t cycles) {
    std::fill(core.code().begin(), core.code().begin() + 0x1000, 0x00);
    core.setPc(0x0100);
    core.run({.maxCycles = cycles});
}

TEST_F(SimCoreTimers, Mode1CountsSixteenBitsAndOverflows) {
    setSfr(sfr::TMOD, 0x01);
    setSfr(sfr::TH0, 0xFF);
    setSfr(sfr::TL0, 0xFD);
    setSfr(sfr::TCON, sfr::TCON_TR0);
    idleFor(core(), 2);
    EXPECT_EQ(sfrValue(sfr::TL0), 0xFF);
    EXPECT_FALSE(sfrValue(sfr::TCON) & sfr::TCON_TF0);
    idleFor(core(), 1);
    EXPECT_EQ(sfrValue(sfr::TL0), 0x00);
    EXPECT_EQ(sfrValue(sfr::TH0), 0x00);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_TF0);
}

// A run goes faster while no timer counts; the instruction that starts one within the
// run already counts, as it does when stepped.
TEST_F(SimCoreTimers, TimerStartedWithinARunCountsTheStartingInstruction) {
    setSfr(sfr::TMOD, 0x01);
    std::fill(core().code().begin(), core().code().begin() + 0x1000, 0x00);
    load(0x0100, {0x75, 0x88, sfr::TCON_TR0}); // MOV TCON,#TR0: two cycles
    core().setPc(0x0100);
    core().run({.maxSteps = 3});
    EXPECT_EQ(sfrValue(sfr::TL0), 4);
}

TEST_F(SimCoreTimers, Mode0IsThirteenBitsAndKeepsTheUpperBitsOfTl) {
    setSfr(sfr::TMOD, 0x00);
    setSfr(sfr::TH0, 0xFF);
    setSfr(sfr::TL0, 0xFE); // prescaler 1Eh, upper bits 111
    setSfr(sfr::TCON, sfr::TCON_TR0);
    idleFor(core(), 1);
    EXPECT_EQ(sfrValue(sfr::TL0), 0xFF);
    idleFor(core(), 1);
    EXPECT_EQ(sfrValue(sfr::TL0), 0xE0);
    EXPECT_EQ(sfrValue(sfr::TH0), 0x00);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_TF0);
}

TEST_F(SimCoreTimers, Mode2ReloadsFromTh) {
    setSfr(sfr::TMOD, 0x20); // timer 1, mode 2
    setSfr(sfr::TH1, 0xF0);
    setSfr(sfr::TL1, 0xFF);
    setSfr(sfr::TCON, sfr::TCON_TR1);
    idleFor(core(), 1);
    EXPECT_EQ(sfrValue(sfr::TL1), 0xF0);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_TF1);
    idleFor(core(), 16);
    EXPECT_EQ(sfrValue(sfr::TL1), 0xF0);
}

TEST_F(SimCoreTimers, Mode3SplitsTimer0AndLendsTr1AndTf1ToTh0) {
    setSfr(sfr::TMOD, 0x03 | 0x10); // timer 0 mode 3, timer 1 mode 1
    setSfr(sfr::TL0, 0xFF);
    setSfr(sfr::TH0, 0xFE);
    setSfr(sfr::TL1, 0xFF);
    setSfr(sfr::TH1, 0xFF);
    setSfr(sfr::TCON, sfr::TCON_TR0 | sfr::TCON_TR1);
    idleFor(core(), 1);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_TF0);  // TL0 overflowed
    EXPECT_FALSE(sfrValue(sfr::TCON) & sfr::TCON_TF1); // TH0 at FFh
    EXPECT_EQ(sfrValue(sfr::TL1), 0x00);               // timer 1 overflowed without a flag
    idleFor(core(), 1);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_TF1);

    // Timer 1 keeps counting without TR1; its own mode 3 stops it.
    setSfr(sfr::TCON, 0);
    idleFor(core(), 3);
    EXPECT_EQ(sfrValue(sfr::TL1), 0x04);
    setSfr(sfr::TMOD, 0x03 | 0x30);
    idleFor(core(), 3);
    EXPECT_EQ(sfrValue(sfr::TL1), 0x04);
}

TEST_F(SimCoreTimers, GateHoldsTheTimerWhileItsInterruptPinIsLow) {
    setSfr(sfr::TMOD, 0x09); // timer 0: gate, mode 1
    setSfr(sfr::TCON, sfr::TCON_TR0 | sfr::TCON_IT0);
    setSfr(sfr::P3, 0xFF & ~sfr::P3_INT0);
    idleFor(core(), 5);
    EXPECT_EQ(sfrValue(sfr::TL0), 0x00);
    setSfr(sfr::P3, 0xFF);
    idleFor(core(), 5);
    EXPECT_EQ(sfrValue(sfr::TL0), 0x05);
}

TEST_F(SimCoreTimers, CounterModeCountsFallingEdgesOfItsPin) {
    setSfr(sfr::TMOD, 0x05); // timer 0: counter, mode 1
    setSfr(sfr::TCON, sfr::TCON_TR0);
    idleFor(core(), 10);
    EXPECT_EQ(sfrValue(sfr::TL0), 0x00);
    for (int i = 0; i < 3; ++i) {
        runOne(0, {0xC2, 0xB4}); // CLR P3.4
        runOne(0, {0xD2, 0xB4}); // SETB P3.4
    }
    EXPECT_EQ(sfrValue(sfr::TL0), 0x03);
}

class SimCoreInterrupts : public CoreTest {
  protected:
    // Every vector returns at once; the main program is NOPs from 0100h.
    void SetUp() override {
        std::fill(core().code().begin(), core().code().begin() + 0x1000, 0x00);
        for (const uint16_t vector : {0x03, 0x0B, 0x13, 0x1B, 0x23})
            load(vector, {0x32}); // RETI
        core().setPc(0x0100);
    }
    void runSteps(uint64_t steps) { core().run({.maxSteps = steps}); }
    // Writing IE or IP lets one more instruction run before any interrupt: that is the
    // one executed here.
    void enable(uint8_t ie, uint8_t ip = 0) {
        setSfr(sfr::IP, ip);
        setSfr(sfr::IE, ie);
        runSteps(1);
    }
};

TEST_F(SimCoreInterrupts, TimerOverflowVectorsAndClearsItsFlag) {
    enable(0x82); // EA, ET0
    setSfr(sfr::TCON, sfr::TCON_TF0);
    runSteps(1);
    // The NOP at 0101h runs, then the call to 000Bh pushes its successor.
    EXPECT_EQ(core().pc(), 0x000B);
    EXPECT_EQ(core().iram()[0x08], 0x02);
    EXPECT_EQ(core().iram()[0x09], 0x01);
    EXPECT_FALSE(sfrValue(sfr::TCON) & sfr::TCON_TF0);
    EXPECT_EQ(core().cycles(), 1u + 1u + 2u);
    runSteps(1); // RETI
    EXPECT_EQ(core().pc(), 0x0102);
    EXPECT_EQ(sfrValue(sfr::SP), 0x07);
}

TEST_F(SimCoreInterrupts, NothingIsTakenWithoutEa) {
    enable(0x02);
    setSfr(sfr::TCON, sfr::TCON_TF0);
    runSteps(3);
    EXPECT_EQ(core().pc(), 0x0104);
}

TEST_F(SimCoreInterrupts, WritingIeLetsOneMoreInstructionRunFirst) {
    setSfr(sfr::TCON, sfr::TCON_TF0);
    load(0x0100, {0x75, 0xA8, 0x82}); // MOV IE,#82h
    runSteps(1);
    EXPECT_EQ(core().pc(), 0x0103);
    runSteps(1);
    EXPECT_EQ(core().pc(), 0x000B);
}

TEST_F(SimCoreInterrupts, IeWrittenWithinARunLetsOneMoreInstructionRunFirst) {
    setSfr(sfr::TCON, sfr::TCON_TF0);
    load(0x0100, {0x75, 0xA8, 0x82}); // MOV IE,#82h
    runSteps(2);
    EXPECT_EQ(core().pc(), 0x000B);
    EXPECT_EQ(core().iram()[0x08], 0x04); // the NOP at 0103h ran first
}

struct VectorCase {
    const char *name;
    uint8_t tcon, scon, ip;
    uint16_t wantVector;
};

void PrintTo(const VectorCase &c, std::ostream *os) { *os << c.name; }

class SimCoreVectors : public SimCoreInterrupts,
                       public ::testing::WithParamInterface<VectorCase> {};

TEST_P(SimCoreVectors, MostUrgentSourceWins) {
    const VectorCase &c = GetParam();
    enable(0x9F, c.ip);
    setSfr(sfr::TCON, c.tcon);
    setSfr(sfr::SCON, c.scon);
    runSteps(1);
    EXPECT_EQ(core().pc(), c.wantVector);
}

const VectorCase kVectorCases[] = {
    {"Int0BeforeTimer0", sfr::TCON_IT0 | sfr::TCON_IE0 | sfr::TCON_TF0, 0, 0, 0x0003},
    {"Timer0BeforeTimer1", sfr::TCON_TF0 | sfr::TCON_TF1, 0, 0, 0x000B},
    {"Int1BeforeTimer1", sfr::TCON_IT1 | sfr::TCON_IE1 | sfr::TCON_TF1, 0, 0, 0x0013},
    {"HighTimer1BeforeLowTimer0", sfr::TCON_TF0 | sfr::TCON_TF1, 0, 0x08, 0x001B},
    {"HighSerialBeforeLowTimer0", sfr::TCON_TF0, sfr::SCON_TI, 0x10, 0x0023},
    {"ReceiveFlagToo", 0, sfr::SCON_RI, 0, 0x0023},
};

INSTANTIATE_TEST_SUITE_P(SimCore, SimCoreVectors, ::testing::ValuesIn(kVectorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SimCoreInterrupts, HighPriorityPreemptsLowButLowWaits) {
    enable(0x8A, 0x08);               // timer 0 low, timer 1 high
    load(0x000B, {0x00, 0x00, 0x32}); // timer 0 routine: two NOPs, RETI
    setSfr(sfr::TCON, sfr::TCON_TF0);
    runSteps(1);
    ASSERT_EQ(core().pc(), 0x000B);

    setSfr(sfr::TCON, sfr::TCON_TF1);
    runSteps(1); // first NOP of the low routine, then the high request preempts it
    ASSERT_EQ(core().pc(), 0x001B);

    setSfr(sfr::TCON, sfr::TCON_TF0);
    runSteps(1); // RETI back into the low routine
    runSteps(1); // its second NOP; the new low request waits
    EXPECT_EQ(core().pc(), 0x000D);
    runSteps(1); // RETI of the low routine
    runSteps(1); // one main instruction, then the waiting request
    EXPECT_EQ(core().pc(), 0x000B);
}

TEST_F(SimCoreInterrupts, InstructionAfterRetiRunsBeforeTheNextInterrupt) {
    enable(0x82);
    setSfr(sfr::TCON, sfr::TCON_TF0);
    runSteps(1);
    ASSERT_EQ(core().pc(), 0x000B);
    setSfr(sfr::TCON, sfr::TCON_TF0); // pending again before the RETI
    runSteps(1);                      // RETI
    EXPECT_EQ(core().pc(), 0x0102);
    runSteps(1); // one instruction of the main program, then the next interrupt
    EXPECT_EQ(core().pc(), 0x000B);
    EXPECT_EQ(core().iram()[0x08], 0x03);
}

TEST_F(SimCoreInterrupts, EdgeTriggeredExternalInterruptClearsItsFlag) {
    enable(0x81);
    setSfr(sfr::TCON, sfr::TCON_IT0);
    load(0x0101, {0xC2, 0xB2}); // CLR P3.2
    runSteps(1);
    EXPECT_EQ(core().pc(), 0x0003);
    EXPECT_FALSE(sfrValue(sfr::TCON) & sfr::TCON_IE0);
}

TEST_F(SimCoreInterrupts, LevelTriggeredExternalFlagFollowsThePin) {
    enable(0x84);               // EA, EX1
    load(0x0101, {0xC2, 0xB3}); // CLR P3.3
    runSteps(1);
    EXPECT_EQ(core().pc(), 0x0013);
    EXPECT_TRUE(sfrValue(sfr::TCON) & sfr::TCON_IE1);
    setSfr(sfr::P3, 0xFF);
    EXPECT_FALSE(sfrValue(sfr::TCON) & sfr::TCON_IE1);
}

TEST_F(SimCoreInterrupts, IdleModeWaitsForAnInterrupt) {
    setSfr(sfr::TMOD, 0x02);
    setSfr(sfr::TH0, 0xF0);
    setSfr(sfr::TL0, 0xF0);
    setSfr(sfr::TCON, sfr::TCON_TR0);
    enable(0x82);
    load(0x0101, {0x75, 0x87, 0x01}); // MOV PCON,#01h: idle
    runSteps(1);
    EXPECT_TRUE(core().idle());
    runSteps(5);
    EXPECT_EQ(core().pc(), 0x0104);
    for (int i = 0; i < 20 && core().pc() != 0x000B; ++i)
        runSteps(1);
    EXPECT_EQ(core().pc(), 0x000B);
    EXPECT_FALSE(core().idle());
    EXPECT_EQ(core().iram()[0x08], 0x04);
}

TEST_F(SimCoreInterrupts, PowerDownStopsTheRun) {
    load(0x0100, {0x75, 0x87, 0x02});
    const mcs51::RunResult result = core().run({.maxSteps = 100});
    EXPECT_EQ(result.reason, mcs51::StopReason::PowerDown);
    EXPECT_EQ(result.steps, 1u);
}

} // namespace
