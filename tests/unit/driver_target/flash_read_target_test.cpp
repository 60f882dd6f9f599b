// The flash read back through the probe: what it holds, for any range inside it, and
// nothing at all when the probe does not answer.
#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/flash_read.h"

#include <gmock/gmock.h>

namespace {

// A loop on itself, then a pattern that differs from one page and chunk to the next.
std::vector<uint8_t> patternedCode() {
    // 80 FE is a two-byte SJMP to its own address, so the target stays there while the flash is
    // read, and the pattern starts at offset 2.
    std::vector<uint8_t> code = {0x80, 0xFE};
    // a * 7 alone repeats every 256 bytes, and the added page number breaks that: offset 0x10
    // holds 0x70 but 0x110 holds 0x71, so a read from the wrong page shows.
    for (uint32_t a = 2; a < 0x300; ++a)
        code.push_back(static_cast<uint8_t>(a * 7 + (a >> 8)));
    return code;
}

class FlashRead : public TargetTest {
  protected:
    void SetUp() override { ConnectCode(patternedCode()); }

    // Takes the expected bytes straight from the simulated flash, past the driver. The range is
    // not checked here, so callers must keep it inside the cells.
    std::vector<uint8_t> Cells(uint32_t address, uint32_t length) {
        const auto cells = probe->Probe().flash().cells();
        return {cells.begin() + address, cells.begin() + address + length};
    }
};

struct Range {
    const char *Name;
    uint32_t Address;
    uint32_t Length;
    uint32_t Result;
};

// FlashRead already brings the fixture, so only the parameter interface is added to it.
class FlashReadRange : public FlashRead, public testing::WithParamInterface<Range> {};

TEST_P(FlashReadRange, AnswersTheFlashOrRefusesTheRange) {
    const Range &range = GetParam();
    // The filler makes bytes that the read did not deliver stand out. With a length of 0 the
    // vector is empty and the result code is the real check.
    std::vector<uint8_t> bytes(range.Length, 0x5A);
    ASSERT_EQ(QB_ReadFlash(range.Address, bytes.data(), range.Length), range.Result);
    if (range.Result == ReadFlash_Done) {
        EXPECT_EQ(bytes, Cells(range.Address, range.Length));
    }
}

// The flash ends at 0x2000: a start exactly there is accepted for no bytes, one beyond it is not.
// 0xFB + 0x10B is 0x206, which touches three 256-byte pages. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32
// bits, so a test of the sum alone would let it through.
INSTANTIATE_TEST_SUITE_P(Ranges, FlashReadRange,
                         testing::Values(Range{"WholeFlash", 0, 0x2000, ReadFlash_Done},
                                         Range{"UnalignedAcrossPages", 0xFB, 0x10B, ReadFlash_Done},
                                         Range{"InsideOneChunk", 0x2A3, 3, ReadFlash_Done},
                                         Range{"LastByte", 0x1FFF, 1, ReadFlash_Done},
                                         Range{"NothingAtTheEnd", 0x2000, 0, ReadFlash_Done},
                                         Range{"PastTheEnd", 0x1FFF, 2, ReadFlash_OutOfRange},
                                         Range{"StartBeyond", 0x2001, 0, ReadFlash_OutOfRange},
                                         Range{"WrapsAround", 0xFFFFFFF0, 0x20,
                                               ReadFlash_OutOfRange}),
                         [](const testing::TestParamInfo<Range> &info) { return info.param.Name; });

TEST_F(FlashRead, ASilentProbeHandsBackNoBytes) {
    const ShortLinkWaits waits;
    probe->Silent = true;
    uint8_t bytes[16] = {};
    EXPECT_EQ(QB_ReadFlash(0x100, bytes, sizeof bytes), ReadFlash_Unanswered);
    EXPECT_THAT(host.Texts("output"), testing::Contains(testing::HasSubstr("did not answer")));
}

TEST_F(FlashRead, IsRefusedWhileTheTargetRunsAndAfterTheSession) {
    uint8_t byte = 0;
    probe->Exchanged.clear();
    Driver.TargetRunning = 1;
    EXPECT_EQ(QB_ReadFlash(0, &byte, 1), ReadFlash_Refused);
    // Cleared again so that the second refusal can only come from the ended session.
    Driver.TargetRunning = 0;
    EXPECT_TRUE(probe->Exchanged.empty());
    AG_Init(AgInit_EndSession, nullptr);
    // Ending the session may itself talk to the probe, so the record is emptied once more before
    // the read.
    probe->Exchanged.clear();
    EXPECT_EQ(QB_ReadFlash(0, &byte, 1), ReadFlash_Refused);
    EXPECT_TRUE(probe->Exchanged.empty());
}

} // namespace
