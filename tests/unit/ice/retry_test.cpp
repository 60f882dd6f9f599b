// The retry rule: up to twenty attempts per frame, the first success ends them.
#include "fake_link.h"

#include "driver/ice/ice.h"

#include <gtest/gtest.h>

namespace {

// Attempts is Refused + 1 up to a limit of 20. With 19 refusals the twentieth attempt still
// succeeds; with 25 the last five are never used.
struct RetryCase {
    int Refused;
    int Attempts;
    bool Done;
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.Refused << " refused"; }

class Retry : public testing::TestWithParam<RetryCase> {};

// ICE_ExitICE sends a single frame, so the attempt count belongs to that frame alone.
TEST_P(Retry, StopsAtFirstSuccessOrAfterTwentyAttempts) {
    FakeLink link;
    link.Script(Refusals(GetParam().Refused));
    EXPECT_EQ(ICE_ExitICE(), GetParam().Done);
    EXPECT_EQ(link.Attempts, GetParam().Attempts);
}

INSTANTIATE_TEST_SUITE_P(Refusals, Retry,
                         testing::Values(RetryCase{0, 1, true}, RetryCase{5, 6, true},
                                         RetryCase{19, 20, true}, RetryCase{20, 20, false},
                                         RetryCase{25, 20, false}));

// The count is 20 for the first frame plus 1 for the second, and the result follows the second.
TEST(RetryEachFrame, EveryFrameOfAnOperationHasItsOwnAttempts) {
    FakeLink link;
    link.Script(Refusals(20));
    EXPECT_TRUE(ICE_Step()); // the interrupt frame gave up; leaving ICE went through
    EXPECT_EQ(link.Attempts, 21);
}

// No FakeLink is created here; a failed operation answers false or 0.
TEST(RetryWithoutLink, OperationsFailWithoutCrashingBeforeAnyBinding) {
    EXPECT_FALSE(ICE_ExitICE());
    EXPECT_EQ(ICE_ReadPC(), 0);
    EXPECT_EQ(ICE_ReadMem("XDATA", 0x100), 0);
    EXPECT_FALSE(ICE_SetBP(0x0800));
}

} // namespace
