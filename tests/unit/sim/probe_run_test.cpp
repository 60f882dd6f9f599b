#include "probe_fixture.h"

#include <algorithm>

namespace {

using probe::status::ENTER_ICE;
using probe::status::INT;
using probe::status::RESET;
using probe::status::RY;

// A program that sets up recognisable registers and then counts in A:
//   0000 MOV SP,#30h / MOV A,#11h / MOV IE,#80h / MOV DPTR,#1234h / MOV PSW,#08h /
//   MOV R0,#77h / 0010 INC A / 0011 SJMP 0010h
const Bytes kCounter = {0x75, 0x81, 0x30, 0x74, 0x11, 0x75, 0xA8, 0x80, 0x90, 0x12,
                        0x34, 0x75, 0xD0, 0x08, 0x78, 0x77, 0x04, 0x80, 0xFD};

class SimProbeRun : public ProbeTest {
  protected:
    void SetUp() override { loadCode(0, kCounter); }

    // Runs from reset to the first arrival at the loop.
    void haltAtLoop() {
        setBreakpoint(0, 0x0010);
        setEnableMask(0x01);
        control(0);
        probe().advance(1000);
        ASSERT_EQ(probe().state(), probe::RunState::Halted);
    }
};

TEST_F(SimProbeRun, BreakpointHaltSavesRegistersOnTheProgramStack) {
    haltAtLoop();
    EXPECT_EQ(status(), RY | ENTER_ICE);
    EXPECT_EQ(readPc(), 0x0010);
    const uint8_t sp = readSfr(0x81);
    EXPECT_EQ(sp, 0x36);
    // ACC, IE, DPH, DPL, PSW, then bank 0's R0
    const Bytes saved = {readIdata(sp - 5), readIdata(sp - 4), readIdata(sp - 3),
                         readIdata(sp - 2), readIdata(sp - 1), readIdata(sp)};
    EXPECT_EQ(saved, (Bytes{0x11, 0x80, 0x12, 0x34, 0x08, 0x00}));
    EXPECT_EQ(readSfr(0xA8), 0x00) << "IE is cleared in the monitor";
    EXPECT_EQ(readSfr(0xD0) & 0x18, 0x00) << "bank 0 in the monitor";
    EXPECT_EQ(readIdata(0x08), 0x77) << "the program's bank 1 R0 is untouched";
}

TEST_F(SimProbeRun, EditedCopiesReachTheProgramWhenItGoesOn) {
    haltAtLoop();
    const uint8_t sp = readSfr(0x81);
    writeIdata(sp - 5, 0x42); // ACC
    writeIdata(sp - 3, 0xBE); // DPH
    step();                   // INC A
    EXPECT_EQ(readPc(), 0x0011);
    EXPECT_EQ(readSfr(0x81), sp) << "the stack is balanced again after the step";
    EXPECT_EQ(readIdata(sp - 5), 0x43);
    EXPECT_EQ(readIdata(sp - 3), 0xBE);
}

TEST_F(SimProbeRun, StepExecutesExactlyOneInstruction) {
    haltAtLoop();
    const uint64_t before = core().instructions();
    for (const uint16_t want : {0x0011, 0x0010, 0x0011}) {
        control(1);
        EXPECT_EQ(status(), INT | RY | ENTER_ICE);
        exitIce();
        EXPECT_EQ(status(), RY | ENTER_ICE) << "the step used the interrupt up";
        EXPECT_EQ(readPc(), want);
    }
    EXPECT_EQ(core().instructions() - before, 3u);
}

TEST_F(SimProbeRun, GoFromABreakpointMovesOnAndStopsWhenItComesBack) {
    haltAtLoop();
    exitIce();
    EXPECT_EQ(status(), 0) << "running";
    probe().advance(100);
    EXPECT_EQ(status(), RY | ENTER_ICE);
    EXPECT_EQ(readPc(), 0x0010);
    EXPECT_EQ(readIdata(readSfr(0x81) - 5), 0x12) << "one pass of the loop";
}

TEST_F(SimProbeRun, DisabledSlotDoesNotStopAndTheInterruptDoes) {
    haltAtLoop();
    setEnableMask(0x00);
    exitIce();
    probe().advance(10'000);
    EXPECT_EQ(status(), 0);
    control(1);
    EXPECT_EQ(status(), INT | RY | ENTER_ICE) << "halted at once, interrupt still set";
    const uint16_t pc = readPc();
    EXPECT_TRUE(pc == 0x0010 || pc == 0x0011);
    exitIce();
    EXPECT_EQ(status(), RY | ENTER_ICE);
    EXPECT_NE(readPc(), pc) << "leaving with the interrupt set is a step";
}

TEST_F(SimProbeRun, ResetHoldsTheChipAndRunStartsFromZero) {
    haltAtLoop();
    control(2);
    EXPECT_EQ(status(), RESET);
    EXPECT_EQ(readPc(), 0x0000);
    EXPECT_EQ(readSfr(0x81), 0x07);
    exitIce(); // nothing to leave
    control(1);
    EXPECT_EQ(status(), RESET | INT);

    // A breakpoint at the reset address stops the start before its first instruction.
    setBreakpoint(0, 0x0000);
    control(0);
    EXPECT_EQ(status(), 0) << "run clears the interrupt";
    probe().advance(100);
    EXPECT_EQ(status(), RY | ENTER_ICE);
    EXPECT_EQ(readPc(), 0x0000);
    EXPECT_EQ(readSfr(0x81), 0x07 + 6);
}

TEST_F(SimProbeRun, ReleasedChipRunsFreeOfBreakpoints) {
    haltAtLoop();
    EXPECT_EQ(exchange({0x0F, 0x08, 0x02, 0x01, 0x01, 0xFF}).size(), 6u);
    probe().advance(10'000);
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(exchange({0x0F, 0x41, 0x18, 0x01, 0x00, 0xFF}).at(4), 0x00);
}

TEST_F(SimProbeRun, PcWrittenThroughTheMonitorIsWhereTheProgramGoesOn) {
    haltAtLoop();
    writeSfr(0xFD, 0x03); // low byte first, as the host sends it
    writeSfr(0xF5, 0x00);
    EXPECT_EQ(readPc(), 0x0003);
    step(); // MOV A,#11h
    EXPECT_EQ(readPc(), 0x0005);
}

TEST(SimProbeStart, HaltedStartWaitsInTheMonitorAtAddressZero) {
    probe::Probe probe({.start = probe::RunState::Halted});
    probe.feed(Bytes{0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF});
    EXPECT_EQ(probe.takeOutput().at(4), RY | ENTER_ICE);
    EXPECT_EQ(probe.core().pc(), 0x0000);
    EXPECT_EQ(probe.core().readSfr(mcs51::sfr::SP), 0x07 + 6);
}

// The host's connect: wake-up bytes, chip tag, chip status, opcode registers, the
// breakpoint probe at 0800h, interrupt, IE read, leave, all slots cleared.
TEST(SimProbeConnect, ConnectOnARunningChipLeavesItHalted) {
    probe::Probe probe;            // running from power-up
    probe.core().code()[0] = 0x80; // SJMP $
    probe.core().code()[1] = 0xFE;
    probe.advance(1000);
    const Bytes frames[] = {
        {0x00, 0xFF},
        {0x55, 0x0F, 'Q', '7', '3', '3', '0', '2', 0xFF},
        {0x0F, 0x09, 0x00, 0x01, 0x00, 0xFF},
        {0x0F, 0x42, 0x19, 0x02, 0x02, 0xC1, 0xFF},
        {0x0F, 0x42, 0x1B, 0x02, 0x02, 0xCF, 0xFF},
        {0x0F, 0x41, 0x18, 0x01, 0x00, 0xFF},
        {0x0F, 0x41, 0x18, 0x01, 0x00, 0xFF},
        {0x0F, 0x42, 0x01, 0x02, 0x08, 0x00, 0xFF},
        {0x0F, 0x40, 0x18, 0x01, 0x01, 0xFF},
        {0x0F, 0x43, 0x01, 0x02, 0x00, 0xFF},
        {0x0F, 0x40, 0x20, 0x01, 0x01, 0xFF},
        {0x0F, 0x40, 0x21, 0x02, 0x04, 0xA8, 0xFF},
        {0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF},
        {0x0F, 0x40, 0x18, 0x01, 0x00, 0xFF},
    };
    std::vector<Bytes> replies;
    for (const Bytes &frame : frames) {
        probe.feed(frame);
        replies.push_back(probe.takeOutput());
    }
    EXPECT_EQ(replies[0], Bytes{});
    EXPECT_EQ(replies[2], (Bytes{0x0F, 0x89, 0x00, 0x01, 0x80, 0xFF}));
    EXPECT_EQ(replies[9], (Bytes{0x0F, 0xC3, 0x01, 0x02, 0x08, 0x00, 0xFF}));
    EXPECT_EQ(probe.status(), RY | ENTER_ICE);
    EXPECT_EQ(probe.core().pc(), 0x0000);
}

} // namespace

// Sends 'x' at 9600 baud from timer 1 and parks:
//   MOV SCON,#40h / MOV TMOD,#20h / MOV TH1,#0FDh / MOV TL1,#0FDh / SETB TR1 /
//   MOV SBUF,#'x' / SJMP $
const Bytes kSender = {0x75, 0x98, 0x40, 0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0x75,
                       0x8B, 0xFD, 0xD2, 0x8E, 0x75, 0x99, 'x',  0x80, 0xFE};

// The machine cycle count at which the byte went out, with or without a long halt in
// the middle of its frame.
uint64_t sentAt(bool haltMidFrame) {
    probe::Probe probe({.start = probe::RunState::Reset});
    std::copy(kSender.begin(), kSender.end(), probe.core().code().begin());
    const auto send = [&](const Bytes &frame) {
        probe.feed(frame);
        probe.takeOutput();
    };
    send({0x0F, 0x40, 0x20, 0x01, 0x00, 0xFF}); // run
    probe.advance(400);
    if (haltMidFrame) {
        send({0x0F, 0x40, 0x20, 0x01, 0x01, 0xFF}); // halt
        EXPECT_EQ(probe.advance(100'000), 0u);
        EXPECT_TRUE(probe.core().serial().takeSent().empty()) << "sent while halted";
        // Leaving steps one instruction, which uses the halt request up; then it runs.
        send({0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF});
        send({0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF});
    }
    probe.advance(1000);
    const std::vector<mcs51::SentByte> sent = probe.core().serial().takeSent();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? 0 : sent[0].cycle;
}

TEST(SimProbeSerial, AHaltStopsTheSerialLineWithTheCore) {
    const uint64_t straight = sentAt(false);
    EXPECT_GT(straight, 864u);
    EXPECT_EQ(sentAt(true), straight);
}
