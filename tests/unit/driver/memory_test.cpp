// Target memory through the shadow and the emulator's byte operations.
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/ice/exchange.h"
#include "driver/memory.h"
#include "driver/shadow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr uint8_t ReadSfr = 32;
constexpr uint8_t ReadIdata = 36;
constexpr uint8_t ReadXdata = 39;
constexpr uint8_t SetIdata = 35;

// Starts each test connected and with the link's log emptied, so the counts cover only the memory
// accesses of the test itself.
class Memory : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
        host.Link.Exchanged.clear();
        host.Link.Calls.clear();
    }

    // The buffer's size is the length of the access. Tests fill the buffer with 0xAA first where
    // they must tell untouched bytes from bytes read as zero.
    uint32_t Read(uint32_t address, std::vector<uint8_t> &buffer, uint32_t code = MemAcc_Read) {
        MemAddrRecord record{address, 0xDEAD};
        return AG_MemAcc(code, buffer.data(), &record, static_cast<uint32_t>(buffer.size()));
    }

    uint32_t Write(uint32_t address, std::vector<uint8_t> bytes, uint32_t code = MemAcc_Write) {
        // The second field starts as 0xDEAD, so finding zero there afterwards proves that the
        // driver cleared it.
        MemAddrRecord record{address, 0xDEAD};
        const uint32_t answer =
            AG_MemAcc(code, bytes.data(), &record, static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(record.Cleared, 0u);
        return answer;
    }

    // Counts the exchanges of one emulator command. The byte operations move one byte each, so the
    // count is also the number of bytes that went over the link.
    size_t Count(uint8_t command) const {
        return static_cast<size_t>(
            std::count(host.Link.Exchanged.begin(), host.Link.Exchanged.end(), command));
    }

    RecordingHost host;
};

TEST_F(Memory, CodeIsAnsweredFromTheShadowWithTheLoadedBit) {
    ASSERT_EQ(Write(0x100, {1, 2, 3, 4}, MemAcc_WriteCode), 0u);
    std::vector<uint8_t> back(6, 0xAA);
    ASSERT_EQ(Read(0x100, back, MemAcc_ReadCode), 0u);
    EXPECT_THAT(back, ElementsAre(1, 2, 3, 4, 0, 0)); // never written: zero
    // The loaded bit marks single bytes: set at 0x100, which was written, and clear at 0x104, just
    // past the four bytes.
    EXPECT_EQ(*Shadow_AttrPtr(0xFF000100) & Attr_Loaded, Attr_Loaded);
    EXPECT_EQ(*Shadow_AttrPtr(0xFF000104) & Attr_Loaded, 0);

    std::vector<uint8_t> bank5(4, 0xAA); // no page for bank byte 5
    ASSERT_EQ(Read(0xFF050000, bank5), 0u);
    EXPECT_THAT(bank5, Each(0));
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
}

TEST_F(Memory, AnSfrChunkEndsAtTheEndOfTheSpace) {
    host.Link.DataFor[ReadSfr] = {0x77};
    std::vector<uint8_t> buffer(16, 0xAA);
    // The offsets from 0xF8 to 0xFF are the last eight of the space. The other eight bytes asked
    // for cause no exchange and leave the buffer as it was, yet the call still answers 0.
    ASSERT_EQ(Read(0xF00000F8, buffer), 0u);
    EXPECT_EQ(Count(ReadSfr), 8u);
    EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8), Each(0x77));
    EXPECT_THAT(std::vector<uint8_t>(buffer.begin() + 8, buffer.end()), Each(0xAA));
}

TEST_F(Memory, TheFirstOffsetChoosesTheSpaceOfTheWholeChunk) {
    std::vector<uint8_t> buffer(32);
    // 0x70 to 0x8F crosses 0x80, where a chunk that starts there would be read as SFRs. The start
    // at 0x70 makes all 32 reads internal RAM reads, and the last frame carries offset 8F.
    ASSERT_EQ(Read(0xF0000070, buffer), 0u);
    EXPECT_EQ(Count(ReadIdata), 32u);
    EXPECT_EQ(Count(ReadSfr), 0u);
    EXPECT_EQ(host.Link.Calls.back(), "36: 0F 40 21 02 02 8F FF /6 copy");
}

TEST_F(Memory, LongReadsGoInChunksOfTheSpace) {
    std::vector<uint8_t> buffer(300);
    // The last address is 0x100 + 299 = 0x22B, seen as 02 2B in the final frame; splitting the
    // read must neither skip nor repeat a byte.
    ASSERT_EQ(Read(0x01000100, buffer), 0u);
    EXPECT_EQ(Count(ReadXdata), 300u);
    EXPECT_EQ(host.Link.Calls.back(), "39: 0F 40 21 03 06 02 2B FF /6 copy");
}

TEST_F(Memory, AWriteToDataOrSfrsForgetsTheRegisters) {
    struct Case {
        uint32_t Address;
        uint8_t StillValid;
    };
    // Beyond the banks too: the monitor keeps ACC, DPTR and PSW on the program's stack.
    for (const Case c : {Case{0xF0000010, 0}, Case{0xF3000010, 0}, Case{0xF0000020, 0},
                         Case{0xF3000070, 0}, Case{0xF0000083, 0}, Case{0x01000010, 1}}) {
        // Set again for each case, because the write before may have cleared it. Only the external
        // data address at the end of the list leaves the register image valid.
        Driver.RegistersValid = 1;
        ASSERT_EQ(Write(c.Address, {0x12}), 0u);
        EXPECT_EQ(Driver.RegistersValid, c.StillValid) << std::hex << c.Address;
    }
}

TEST_F(Memory, AWritePastTheEndOfInternalRamWrapsNowhere) {
    MemAttRecord iram{};
    iram.Address = 0xF3000000;
    iram.Length = 0x100;
    ASSERT_EQ(AG_MemAtt(MemAtt_SetRange, 0, &iram), 0u);
    // Only offsets 0xFE and 0xFF exist, so two of the four bytes are sent. If the address wrapped,
    // 3 and 4 would appear at offsets 0 and 1, which the read below finds as zero.
    ASSERT_EQ(Write(0xF30000FE, {1, 2, 3, 4}), 0u);
    EXPECT_EQ(Count(SetIdata), 2u);
    std::vector<uint8_t> start(2, 0xAA);
    ASSERT_EQ(Read(0xF3000000, start), 0u);
    EXPECT_THAT(start, ElementsAre(0, 0));
}

// Connecting alone gives code an attribute word but external data none: there the call still
// succeeds and hands back a null pointer, so a caller must test the pointer as well as the result.
TEST_F(Memory, AttributePointersRightAfterConnect) {
    MemAttRecord xdata{};
    xdata.Address = 0x01000000;
    ASSERT_EQ(AG_MemAtt(MemAtt_Pointer, 0, &xdata), 0u);
    EXPECT_EQ(xdata.AttrWord, nullptr);

    MemAttRecord code{};
    code.Address = 0xFF000123;
    ASSERT_EQ(AG_MemAtt(MemAtt_Pointer, 0, &code), 0u);
    ASSERT_NE(code.AttrWord, nullptr);
    EXPECT_EQ(*code.AttrWord, 7);
    EXPECT_EQ(*Shadow_AttrPtr(0xFF819000), 3); // bank 1 above 0x8000
}

TEST_F(Memory, AMappedDataRangeIsAnsweredFromTheShadowOnlyUntilTheTargetRuns) {
    MemAttRecord range{};
    range.Address = 0x01000200;
    range.Length = 16;
    // Starts as something other than zero, so the check below shows that the call cleared it.
    range.Cleared = 9;
    ASSERT_EQ(AG_MemAtt(MemAtt_SetRange, 0, &range), 0u);
    EXPECT_EQ(range.Cleared, 0u);
    EXPECT_EQ(*Shadow_AttrPtr(0x01000200), 7); // attribute 0 stands for 7

    // The target keeps answering 0x99 through the whole test, so 0x99 in the buffer means the
    // target was read and 1, 2, 3, 4 mean the shadow answered.
    host.Link.DataFor[ReadXdata] = {0x99};
    std::vector<uint8_t> buffer(4, 0xAA);
    ASSERT_EQ(Read(0x01000200, buffer), 0u);
    EXPECT_THAT(buffer, Each(0x99)); // never read: from the target
    EXPECT_EQ(Count(ReadXdata), 4u);
    ASSERT_EQ(Read(0x01000200, buffer), 0u);
    EXPECT_EQ(Count(ReadXdata), 4u); // then kept

    ASSERT_EQ(Write(0x01000200, {1, 2, 3, 4}), 0u);
    ASSERT_EQ(Read(0x01000200, buffer), 0u);
    EXPECT_THAT(buffer, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(Count(ReadXdata), 4u);

    // The program may have changed every byte while it ran.
    AG_GoStep(GoStep_Stop, 0, nullptr);
    host.Link.Exchanged.clear();
    ASSERT_EQ(Read(0x01000200, buffer), 0u);
    EXPECT_THAT(buffer, Each(0x99));
    EXPECT_EQ(Count(ReadXdata), 4u);
}

TEST_F(Memory, AWriteTheTargetDidNotTakeIsNotShownBack) {
    MemAttRecord range{};
    range.Address = 0xF3000040;
    range.Length = 2;
    ASSERT_EQ(AG_MemAtt(MemAtt_SetRange, 0, &range), 0u);
    host.Link.DataFor[ReadIdata] = {0x55};
    host.Link.Script(Refusals(ExchangeAttempts)); // the first byte's write, every attempt
    // The call answers 0 although the first byte was refused on every attempt. Only the read shows
    // it: that byte comes from the target as 0x55, while the accepted 2 is kept.
    ASSERT_EQ(Write(0xF3000040, {1, 2}), 0u);
    std::vector<uint8_t> buffer(2);
    ASSERT_EQ(Read(0xF3000040, buffer), 0u);
    EXPECT_THAT(buffer, ElementsAre(0x55, 2));
}

TEST_F(Memory, ExternalDataByAnEightBitOffsetKeepsItsSixteenBitAddress) {
    MemAttRecord range{};
    range.Address = 0x01000000;
    range.Length = 0x400;
    ASSERT_EQ(AG_MemAtt(MemAtt_SetRange, 0, &range), 0u);
    // If the offset were cut to eight bits, 0x310 would become 0x10 and the second write would
    // replace 0x31. Both address forms must reach the same shadow byte, so no read goes to the
    // target.
    ASSERT_EQ(Write(0xFE000310, {0x31}), 0u);
    ASSERT_EQ(Write(0xFE000010, {0x01}), 0u);
    std::vector<uint8_t> high(1), low(1), same(1);
    ASSERT_EQ(Read(0x01000310, high), 0u);
    ASSERT_EQ(Read(0x01000010, low), 0u);
    ASSERT_EQ(Read(0xFE000310, same), 0u);
    EXPECT_EQ(high[0], 0x31);
    EXPECT_EQ(low[0], 0x01);
    EXPECT_EQ(same[0], 0x31);
    EXPECT_EQ(Count(ReadXdata), 0u);
}

TEST_F(Memory, RefusalsAndUnknownCodes) {
    std::vector<uint8_t> buffer(1);
    // An unknown code answers 3 and a running target answers 1. The feature flag lifts only the
    // second refusal, and the one exchange counted at the end belongs to that last read.
    EXPECT_EQ(Read(0x01000000, buffer, 9), 3u);
    Driver.TargetRunning = 1;
    EXPECT_EQ(Read(0x01000000, buffer), 1u);
    MemAttRecord record{};
    EXPECT_EQ(AG_MemAtt(MemAtt_Pointer, 0, &record), 1u);
    Driver.FeatureFlags = Feature_MemoryWhileRunning; // a host that may read while running
    EXPECT_EQ(Read(0x01000000, buffer), 0u);
    EXPECT_EQ(Count(ReadXdata), 1u);
}

} // namespace
