// C programs built with SDCC at test time, run on the core until they park in `SJMP $`.
#include "sdcc_build.h"

#include "mcs51/core.h"
#include "mcs51/intel_hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

namespace {

std::unique_ptr<mcs51::Core> runProgram(const std::string &name) {
    const std::string hex = compileProgram(name);
    if (hex.empty())
        return nullptr;
    auto core = std::make_unique<mcs51::Core>();
    const std::string error =
        mcs51::loadIntelHexFile(hex, std::span<uint8_t>(core->code()).first(mcs51::kFlashSize));
    EXPECT_EQ(error, "");
    const mcs51::RunResult result = core->run({.maxSteps = 10'000'000, .stopAtSelfJump = true});
    EXPECT_EQ(result.reason, mcs51::StopReason::SelfJump) << name << " did not finish";
    return core;
}

TEST(SimPrograms, SortOrdersTheTable) {
    const auto core = runProgram("sort");
    ASSERT_TRUE(core);
    const std::vector<uint8_t> sorted(core->xram().begin() + 0x100, core->xram().begin() + 0x110);
    EXPECT_EQ(sorted, (std::vector<uint8_t>{0, 1, 3, 5, 7, 19, 19, 31, 42, 64, 77, 99, 128, 150,
                                            200, 255}));
}

TEST(SimPrograms, CrcsOfTheCheckString) {
    const auto core = runProgram("crc");
    ASSERT_TRUE(core);
    const auto &x = core->xram();
    // SDCC keeps multi-byte values low byte first.
    EXPECT_EQ(x[0x200] | x[0x201] << 8, 0x29B1);
    EXPECT_EQ(static_cast<uint32_t>(x[0x204] | x[0x205] << 8 | x[0x206] << 16) |
                  static_cast<uint32_t>(x[0x207]) << 24,
              0xCBF43926u);
}

TEST(SimPrograms, PrintfThroughTheSerialPort) {
    const auto core = runProgram("hello");
    ASSERT_TRUE(core);
    std::string text;
    for (const mcs51::SentByte &sent : core->serial().takeSent())
        text.push_back(static_cast<char>(sent.value));
    EXPECT_EQ(text, "sum=1234 hex=beef ok\n");
}

// 9600 baud from an 11.0592 MHz crystal is 96 machine cycles a bit: a byte sent as soon
// as the one before is out takes its 10 bit times, 960 cycles.
TEST(SimPrograms, SerialBytesAtTheProgramsOwnRate) {
    const auto core = runProgram("greeting");
    ASSERT_TRUE(core);
    const std::vector<mcs51::SentByte> sent = core->serial().takeSent();
    ASSERT_EQ(sent.size(), 25u);
    // Stamps fall at the end of the instruction that saw TI rise: a cycle either way.
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_NEAR(static_cast<double>(sent[i].cycle - sent[i - 1].cycle), 960, 1) << i;
    EXPECT_NEAR(static_cast<double>(sent.back().cycle - sent.front().cycle), 24 * 960, 1);
}

// The echo of a byte comes 9.5 bit times after its start bit (RI halfway through the stop
// bit), the program's few instructions, and 9 bit times more (TI at the echo's stop bit).
TEST(SimPrograms, EchoFollowsRiAndTiTiming) {
    const std::string hex = compileProgram("echo");
    ASSERT_FALSE(hex.empty());
    auto core = std::make_unique<mcs51::Core>();
    ASSERT_EQ(
        mcs51::loadIntelHexFile(hex, std::span<uint8_t>(core->code()).first(mcs51::kFlashSize)),
        "");
    core->run({.maxCycles = 3000}); // set up, timer 1 reloading, waiting for RI
    const uint64_t typed = core->cycles();
    core->serial().deliver('x');
    core->run({.maxCycles = 3000});
    const std::vector<mcs51::SentByte> sent = core->serial().takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 'x');
    // A bit is 96 machine cycles; timer 1's phase moves each edge by up to 3.
    EXPECT_GE(sent[0].cycle - typed, 912u + 864u - 3u);
    EXPECT_LE(sent[0].cycle - typed, 912u + 864u + 20u) << "the program takes a few cycles";
}

// Mode 3 with SM2: bytes whose ninth bit is 0 reach the station only after its own
// address; the rest are filtered out by the port, never seen by the program.
TEST(SimPrograms, MultidropStationTakesItsOwnMessagesOnly) {
    const std::string hex = compileProgram("multidrop");
    ASSERT_FALSE(hex.empty());
    auto core = std::make_unique<mcs51::Core>();
    ASSERT_EQ(
        mcs51::loadIntelHexFile(hex, std::span<uint8_t>(core->code()).first(mcs51::kFlashSize)),
        "");
    const std::pair<uint8_t, bool> line[] = {{0x17, true},  {0x01, false}, {0x42, true},
                                             {0x55, false}, {0x66, false}, {0x17, true},
                                             {0x02, false}, {0x42, true}};
    for (const auto &[value, ninthBit] : line)
        core->serial().deliver(value, ninthBit);
    const mcs51::RunResult result = core->run({.maxSteps = 1'000'000, .stopAtSelfJump = true});
    EXPECT_EQ(result.reason, mcs51::StopReason::SelfJump);
    const std::vector<uint8_t> taken(core->iram().begin() + 0x40, core->iram().begin() + 0x46);
    EXPECT_EQ(taken, (std::vector<uint8_t>{0x17, 0x42, 0x55, 0x66, 0x17, 0x42}));
    std::vector<uint8_t> filtered;
    for (const mcs51::LostByte &lost : core->serial().takeLost()) {
        EXPECT_EQ(lost.reason, mcs51::SerialLoss::AddressFilter);
        filtered.push_back(lost.value);
    }
    EXPECT_EQ(filtered, (std::vector<uint8_t>{0x01, 0x02}));
}

TEST(SimPrograms, TimerInterruptsAreCounted) {
    const auto core = runProgram("timer");
    ASSERT_TRUE(core);
    EXPECT_EQ(core->iram()[0x40], 50);
    // Fifty periods of 1000 machine cycles, each plus the interrupt's own latency.
    EXPECT_GT(core->cycles(), 50'000u);
    EXPECT_LT(core->cycles(), 52'000u);
}

} // namespace
