#include "qbsim/pacer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = qbsim::Pacer::Clock;

TEST(SimPacer, TenBitsPerByteAtTheBaudRate) {
    qbsim::Pacer pacer(1000); // 10 ms a byte
    EXPECT_EQ(pacer.byteTime(), 10ms);
    const Clock::time_point start{};
    // A burst: each byte waits for the one before it.
    EXPECT_EQ(pacer.schedule(start), start + 10ms);
    EXPECT_EQ(pacer.schedule(start), start + 20ms);
    EXPECT_EQ(pacer.schedule(start + 5ms), start + 30ms);
    // After a pause the line is free again.
    EXPECT_EQ(pacer.schedule(start + 100ms), start + 110ms);
}

TEST(SimPacer, UnpacedBytesKeepTheirOrder) {
    qbsim::Pacer pacer(0);
    const Clock::time_point start{};
    EXPECT_EQ(pacer.schedule(start + 600ms), start + 600ms);
    EXPECT_EQ(pacer.schedule(start + 1ms), start + 600ms) << "no overtaking a delayed reply";
    EXPECT_EQ(pacer.schedule(start + 700ms), start + 700ms);
}

} // namespace
