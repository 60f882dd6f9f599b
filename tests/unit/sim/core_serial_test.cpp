// The serial port's timing in machine cycles, its receive rules and what it reports lost.
#include "core_fixture.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

namespace {

using mcs51::SerialLoss;

// The two top bits of SCON select the mode, so these values can be combined with the flag bits
// below.
constexpr uint8_t kMode0 = 0x00, kMode1 = 0x40, kMode2 = 0x80, kMode3 = 0xC0;
constexpr uint8_t REN = sfr::SCON_REN, SM2 = sfr::SCON_SM2;
constexpr uint8_t TI = sfr::SCON_TI, RI = sfr::SCON_RI, RB8 = sfr::SCON_RB8;

// The program is NOPs from 0100h, one machine cycle each; the serial vector returns.
class SimCoreSerial : public CoreTest {
  protected:
    void SetUp() override {
        // The fill covers address 23h as well, so the RETI has to be loaded after it.
        std::fill(core().code().begin(), core().code().begin() + 0x1000, 0x00);
        load(0x23, {0x32}); // RETI
        core().setPc(0x0100);
    }
    // Timer 1 in auto-reload with TH1 FDh, as for 9600 baud from 11.0592 MHz: it
    // overflows every 3 machine cycles, the first time 3 cycles from now.
    void startTimer1() {
        setSfr(sfr::TMOD, 0x20);
        setSfr(sfr::TH1, 0xFD);
        // TL1 gets the reload value too; otherwise the first period would have a different length
        // from the later ones and shift every cycle count.
        setSfr(sfr::TL1, 0xFD);
        setSfr(sfr::TCON, sfr::TCON_TR1);
    }
    // Machine cycles until an SCON flag rises, or the limit.
    uint64_t cyclesUntil(uint8_t flag, uint64_t limit = 100'000) {
        const uint64_t start = core().cycles();
        // The flag is tested before stepping, so one that is still set gives 0; clear it before
        // waiting for the next byte. With a mask of several flags, whichever rises first ends the
        // wait. A result equal to the limit can mean that nothing happened.
        while (!(sfrValue(sfr::SCON) & flag) && core().cycles() - start < limit)
            core().step();
        return core().cycles() - start;
    }
    void runFor(uint64_t cycles) { core().run({.maxCycles = cycles}); }
    // The mode and REN bits are written back unchanged, so the port stays configured as it was.
    void clearFlags() { setSfr(sfr::SCON, sfrValue(sfr::SCON) & ~(TI | RI)); }
    std::string sentText() {
        std::string text;
        for (const mcs51::SentByte &sent : core().serial().takeSent())
            text.push_back(static_cast<char>(sent.value));
        return text;
    }
};

// TI rises when the stop bit begins and RI in the middle of it. In mode 1 that is after 9 bits
// (start and eight data) and 9.5 bits; modes 2 and 3 have a ninth data bit, so 10 and 10.5.
struct FrameCase {
    const char *name;
    uint8_t scon;
    bool smod;
    uint64_t transmitCycles; // SBUF written to TI
    uint64_t receiveCycles;  // start bit to RI
};

void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class SimCoreSerialFrames : public SimCoreSerial,
                            public ::testing::WithParamInterface<FrameCase> {};

// A bit takes 96 machine cycles at 9600 baud from timer 1 (48 with SMOD); mode 2 takes
// 64/12 cycles a bit (32/12 with SMOD), rounded up to whole cycles; mode 0 one.
TEST_P(SimCoreSerialFrames, TiAtTheStopBitAndRiHalfwayThroughIt) {
    const FrameCase &frame = GetParam();
    // Timer 1 overflows every 3 cycles, and a bit lasts 32 overflows, or 16 with SMOD: 96 or 48
    // cycles. No instruction runs between this call and the write to SBUF, so the frame starts
    // together with a timer period.
    startTimer1();
    setSfr(sfr::PCON, frame.smod ? sfr::PCON_SMOD : 0);
    setSfr(sfr::SCON, frame.scon | REN);
    setSfr(sfr::SBUF, 'T');
    EXPECT_EQ(cyclesUntil(TI), frame.transmitCycles);
    EXPECT_EQ(sentText(), "T");

    core().serial().deliver('R');
    EXPECT_EQ(cyclesUntil(RI), frame.receiveCycles);
    EXPECT_EQ(sfrValue(sfr::SBUF), 'R');
}

// For mode 2, ten bits of 64/12 cycles are 53.3, rounded up to 54, and 10.5 bits are exactly 56.
// With SMOD the same sums give 26.7, so 27, and 28.
INSTANTIATE_TEST_SUITE_P(
    Modes, SimCoreSerialFrames,
    ::testing::Values(FrameCase{"Mode0ShiftRegister", kMode0, false, 8, 8},
                      FrameCase{"Mode1At9600", kMode1, false, 9 * 96, 9 * 96 + 48},
                      FrameCase{"Mode1At19200WithSmod", kMode1, true, 9 * 48, 9 * 48 + 24},
                      FrameCase{"Mode2AtFosc64", kMode2, false, 54, 56},
                      FrameCase{"Mode2AtFosc32WithSmod", kMode2, true, 27, 28},
                      FrameCase{"Mode3At9600", kMode3, false, 10 * 96, 10 * 96 + 48}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SimCoreSerial, BackToBackBytesAreAFrameApart) {
    startTimer1();
    setSfr(sfr::SCON, kMode1);
    setSfr(sfr::SBUF, 'a');
    ASSERT_EQ(cyclesUntil(TI), 864u);
    // Written during the stop bit: the next start bit waits for its end.
    clearFlags();
    setSfr(sfr::SBUF, 'b');
    // The rest of the stop bit takes 96 cycles, then the start bit and eight data bits take 864.
    EXPECT_EQ(cyclesUntil(TI), 960u);
    const std::vector<mcs51::SentByte> sent = core().serial().takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].cycle - sent[0].cycle, 960u);
}

TEST_F(SimCoreSerial, NothingMovesWithoutTheBaudClock) {
    setSfr(sfr::SCON, kMode1 | REN); // timer 1 stopped
    setSfr(sfr::SBUF, 'x');
    core().serial().deliver('y');
    // Getting the limit back shows that neither flag rose. The byte to send is not reported as
    // sent, and the delivered one is still queued.
    EXPECT_EQ(cyclesUntil(TI | RI, 5000), 5000u);
    EXPECT_EQ(sentText(), "");
    EXPECT_EQ(core().serial().waiting(), 1u);
}

TEST_F(SimCoreSerial, WritingSbufBeforeTiCutsTheByteOff) {
    startTimer1();
    setSfr(sfr::SCON, kMode1);
    setSfr(sfr::SBUF, 'a');
    // 399 is 133 periods of 3 cycles and falls in the fifth bit of the first byte.
    runFor(399); // a whole number of timer periods, so that the next one is whole too
    setSfr(sfr::SBUF, 'b');
    EXPECT_EQ(cyclesUntil(TI), 864u);
    EXPECT_EQ(sentText(), "b");
    const auto lost = core().serial().takeLost();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].value, 'a');
    EXPECT_EQ(lost[0].reason, SerialLoss::CutOff);
}

TEST_F(SimCoreSerial, ReceivedBytesFollowEachOtherAtTheLineRate) {
    startTimer1();
    setSfr(sfr::SCON, kMode1 | REN);
    core().serial().deliver('1');
    core().serial().deliver('2');
    ASSERT_EQ(cyclesUntil(RI), 912u);
    EXPECT_EQ(sfrValue(sfr::SBUF), '1');
    // RI must be clear before the second byte is complete, or that byte would be lost as
    // BufferFull. RI rose halfway through the stop bit, so 48 cycles of it remain, and 48 + 912 =
    // 960.
    clearFlags();
    EXPECT_EQ(cyclesUntil(RI), 960u);
    EXPECT_EQ(sfrValue(sfr::SBUF), '2');
}

struct ReceiveCase {
    const char *name;
    uint8_t scon;
    // In mode 1 this is the level of the stop bit, in modes 2 and 3 the ninth data bit.
    bool ninthBit;
    std::optional<SerialLoss> loss; // none: received
};

void PrintTo(const ReceiveCase &c, std::ostream *os) { *os << c.name; }

class SimCoreSerialReceive : public SimCoreSerial,
                             public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(SimCoreSerialReceive, ReceivedOrLostAsOnTheChip) {
    const ReceiveCase &c = GetParam();
    startTimer1();
    setSfr(sfr::SCON, c.scon);
    core().serial().deliver(0x5A, c.ninthBit);
    // The longest frame is that of mode 3, with 11 bits of 96 cycles, or 1056.
    runFor(1100); // past the frame's end in every mode
    const uint8_t scon = sfrValue(sfr::SCON);
    const auto lost = core().serial().takeLost();
    if (c.loss) {
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].value, 0x5A);
        EXPECT_EQ(lost[0].reason, *c.loss);
        // SBUF still reads as it did on the fresh core, so the lost byte never reached the
        // program.
        EXPECT_EQ(sfrValue(sfr::SBUF), 0x00);
        EXPECT_EQ(scon & RB8, c.scon & RB8) << "RB8 is left alone";
    } else {
        EXPECT_TRUE(lost.empty());
        EXPECT_EQ(sfrValue(sfr::SBUF), 0x5A);
        EXPECT_TRUE(scon & RI);
        EXPECT_EQ((scon & RB8) != 0, c.ninthBit) << "RB8 takes the ninth or stop bit";
    }
}

// Some rows with a clear ninth bit start with RB8 set. That makes the two outcomes
// distinguishable: a received byte must clear RB8, while a filtered one must leave it set.
INSTANTIATE_TEST_SUITE_P(
    Rules, SimCoreSerialReceive,
    ::testing::Values(
        ReceiveCase{"Mode1Received", kMode1 | REN, true, std::nullopt},
        ReceiveCase{"Mode1ReceiverOff", kMode1, true, SerialLoss::ReceiverOff},
        ReceiveCase{"Mode1RiStillSet", kMode1 | REN | RI, true, SerialLoss::BufferFull},
        ReceiveCase{"Mode1BadStopBitWithSm2", kMode1 | REN | SM2, false, SerialLoss::AddressFilter},
        ReceiveCase{"Mode1BadStopBitWithoutSm2", kMode1 | REN | RB8, false, std::nullopt},
        ReceiveCase{"Mode3AddressByteWithSm2", kMode3 | REN | SM2, true, std::nullopt},
        ReceiveCase{"Mode3DataByteWithSm2", kMode3 | REN | SM2 | RB8, false,
                    SerialLoss::AddressFilter},
        ReceiveCase{"Mode3DataByteWithoutSm2", kMode3 | REN | RB8, false, std::nullopt},
        ReceiveCase{"Mode2DataByteWithSm2", kMode2 | REN | SM2, false, SerialLoss::AddressFilter}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SimCoreSerial, ModeZeroClocksABitInOnlyWhenTheProgramAsks) {
    setSfr(sfr::SCON, kMode0);
    core().serial().deliver('p');
    core().serial().deliver('q');
    // With REN clear the bytes wait in the queue instead of being lost as ReceiverOff, as they
    // would be in mode 1. Timer 1 is never started here, because mode 0 is clocked by the machine
    // cycle.
    EXPECT_EQ(cyclesUntil(RI, 100), 100u);
    setSfr(sfr::SCON, kMode0 | REN);
    EXPECT_EQ(cyclesUntil(RI), 8u);
    EXPECT_EQ(sfrValue(sfr::SBUF), 'p');
    runFor(100);
    EXPECT_EQ(sfrValue(sfr::SBUF), 'p') << "the next byte waits for RI to be cleared";
    clearFlags();
    EXPECT_EQ(cyclesUntil(RI), 8u);
    EXPECT_EQ(sfrValue(sfr::SBUF), 'q');
    EXPECT_TRUE(core().serial().takeLost().empty());
    EXPECT_TRUE(core().serial().shiftRegisterUsed());
}

TEST_F(SimCoreSerial, ReceptionRaisesTheSerialInterrupt) {
    startTimer1();
    setSfr(sfr::SCON, kMode1 | REN);
    setSfr(sfr::IE, 0x90); // EA, ES
    core().serial().deliver('!');
    // RI is due at cycle 912, so this stops one cycle short of it.
    runFor(911);
    EXPECT_GE(core().pc(), 0x0100) << "not before RI";
    runFor(2);
    // PC stands on the vector itself: the interrupt has been taken, but the RETI there has not run
    // yet.
    EXPECT_EQ(core().pc(), 0x0023);
}

TEST_F(SimCoreSerial, ResetAbandonsTheFrameButNotTheBytesStillToCome) {
    startTimer1();
    setSfr(sfr::SCON, kMode1 | REN);
    setSfr(sfr::SBUF, 'a');
    core().serial().deliver('b');
    // 500 cycles is in the middle of both frames, as TI would come at 864 and RI at 912.
    runFor(500);
    core().reset();
    EXPECT_EQ(core().serial().waiting(), 1u);
    // The reset also cleared the timer and serial registers, so both have to be set up again
    // before the waiting byte can arrive.
    startTimer1();
    setSfr(sfr::SCON, kMode1 | REN);
    EXPECT_EQ(cyclesUntil(RI), 912u) << "the byte arrives whole after the reset";
    EXPECT_EQ(sfrValue(sfr::SBUF), 'b');
    EXPECT_EQ(sentText(), "");
}

} // namespace
