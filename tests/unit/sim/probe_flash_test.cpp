/*
 * Exercises erasing, programming and reading the simulated flash through the probe's request
 * frames. Small helpers build the frames, exchange sends one and returns the reply, and the tests
 * compare that reply or the core's code memory. Write and read frames carry just the low address
 * byte, so the page has to be set beforehand. A refused request shows up as an empty reply. The
 * last test strings the requests together into a whole download and runs the result.
 */
#include "probe_fixture.h"

namespace {

const Bytes kErase = {0x0F, 0x12, 0x00, 0x01, 0x00, 0xFF};
const Bytes kWaitDone = {0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF};

Bytes setPage(uint8_t page) { return {0x0F, 0x08, 0x01, 0x01, page, 0xFF}; }

// The length byte is fixed at 8 whatever the size of data, so callers must pass exactly eight
// bytes.
Bytes write8(uint8_t low, const Bytes &data) {
    Bytes frame{0x0F, 0x22, low, 0x08};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(0xFF);
    return frame;
}

Bytes read8(uint8_t low) { return {0x0F, 0x33, low, 0x08, 0x00, 0xFF}; }

// The data bytes of a code-read reply.
Bytes dataOf(const Bytes &reply) {
    // A full reply is 4 header bytes, 8 data bytes and the closing 0xFF, 13 in all. Any other
    // size, such as the empty reply to a refused request, gives an empty result instead of reading
    // past the end.
    return reply.size() == 13 ? Bytes(reply.begin() + 4, reply.begin() + 12) : Bytes{};
}

using SimProbeFlash = ProbeTest;

TEST_F(SimProbeFlash, EraseSetsEveryCellAndProgrammingOnlyClearsBits) {
    // Cells at both ends of the flash are given other values first, so an erase that stops short
    // is noticed.
    loadCode(0x0000, {0x12, 0x34});
    loadCode(0x1FFF, {0x00});
    EXPECT_EQ(exchange(kErase).size(), 6u);
    for (std::size_t address = 0; address < mcs51::kFlashSize; ++address)
        ASSERT_EQ(core().code()[address], 0xFF) << address;

    exchange(setPage(0x00));
    exchange(write8(0x00, {0xF0, 0xF0, 0xFF, 0x00, 0xAA, 0x55, 0xFF, 0xFF}));
    // Programming over old data leaves the AND of both: 0xF0 then 0x0F gives 0x00, and 0xFF then
    // 0x7F gives 0x7F. A cleared bit comes back to 1 through an erase, not through a write.
    exchange(write8(0x00, {0x0F, 0xFF, 0xF0, 0xFF, 0x55, 0x55, 0xFF, 0x7F}));
    EXPECT_EQ(dataOf(exchange(read8(0x00))),
              (Bytes{0x00, 0xF0, 0xF0, 0x00, 0x00, 0x55, 0xFF, 0x7F}));
}

TEST_F(SimProbeFlash, PageRegisterGivesTheHighByte) {
    exchange(kErase);
    exchange(setPage(0x12));
    exchange(write8(0x30, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(core().code()[0x1230], 1);
    EXPECT_EQ(core().code()[0x1237], 8);
    EXPECT_EQ(dataOf(exchange(read8(0x30))), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SimProbeFlash, BeyondTheFlashWritesAreRefusedAndReadsAreErased) {
    // Page 0x20 starts at 0x2000, the first address past the flash.
    exchange(setPage(0x20));
    EXPECT_EQ(exchange(write8(0x00, Bytes(8, 0))), Bytes{});
    EXPECT_EQ(dataOf(exchange(read8(0x00))), Bytes(8, 0xFF));
    exchange(setPage(0x1F));
    // The write would start at 0x1FFC and end at 0x2003. Four of its bytes would fit, yet the
    // request as a whole goes unanswered.
    EXPECT_EQ(exchange(write8(0xFC, Bytes(8, 0))), Bytes{}) << "would run past the end";
}

TEST_F(SimProbeFlash, EraseAndProgramOnlyWhileTheChipIsStopped) {
    loadCode(0, {0x80, 0xFE}); // SJMP $
    control(0);
    EXPECT_EQ(exchange(kErase), Bytes{});
    EXPECT_EQ(exchange(write8(0x00, Bytes(8, 0))), Bytes{});
    // Reading is still answered while the program runs, and the intact first two bytes show that
    // the refused erase and write changed nothing.
    EXPECT_EQ(dataOf(exchange(read8(0x00))),
              (Bytes{0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(exchange(kWaitDone).size(), 6u);
}

// The host's download: stop, erase, wait, then page and 8-byte chunks each followed by
// a wait, a verifying read-back, and the release that lets the chip run its new code.
TEST_F(SimProbeFlash, DownloadedProgramRunsAfterRelease) {
    // The length must be a multiple of 8, because the loops below copy whole chunks; here 24 bytes
    // make three.
    const Bytes program = {0x02, 0x00, 0x03, 0x75, 0x81, 0xD8, 0x75, 0xD0, 0x00, 0x78, 0x05, 0x74,
                           0xA0, 0xF2, 0x74, 0x80, 0x90, 0x00, 0x73, 0xF0, 0x80, 0xFE, 0xFF, 0xFF};
    control(0);
    EXPECT_EQ(exchange({0x0F, 0x40, 0x20, 0x01, 0x02, 0xFF}),
              (Bytes{0x0F, 0xC0, 0x20, 0x01, 0x02, 0xFF}));
    EXPECT_EQ(exchange(kErase).size(), 6u);
    EXPECT_EQ(exchange(kWaitDone).size(), 6u);
    EXPECT_EQ(exchange(setPage(0)).size(), 6u);
    // The counter is a single byte and the page is set once, so this loop suits a program of at
    // most 248 bytes; at 256 it would wrap to 0 and never end.
    for (uint8_t low = 0; low < program.size(); low += 8) {
        EXPECT_EQ(
            exchange(write8(low, Bytes(program.begin() + low, program.begin() + low + 8))).size(),
            6u);
        EXPECT_EQ(exchange(kWaitDone).size(), 6u);
    }
    for (uint8_t low = 0; low < program.size(); low += 8)
        EXPECT_EQ(dataOf(exchange(read8(low))),
                  Bytes(program.begin() + low, program.begin() + low + 8));

    exchange({0x0F, 0x08, 0x02, 0x01, 0x01, 0xFF});
    probe().advance(1000);
    EXPECT_EQ(core().xram()[0x05], 0xA0);
    EXPECT_EQ(core().xram()[0x73], 0x80);
    EXPECT_EQ(core().pc(), 0x0014);
}

} // namespace
