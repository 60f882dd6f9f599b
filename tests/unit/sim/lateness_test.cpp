/*
 * Checks the count, median and high percentile that the lateness statistics report.
 */
#include "qbsim/lateness.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// In sorted order the 99th of the 100 samples is 40 us and the 100th is 900 us. Fractions are cut
// off, so 3900 ns counts as 3.
TEST(SimLateness, MedianAndNinetyNinthPercentileInWholeMicroseconds) {
    qbsim::Lateness lateness;
    for (int i = 0; i < 98; ++i)
        lateness.add(std::chrono::nanoseconds(3'900)); // 3 us
    lateness.add(40us);
    lateness.add(900us);
    const auto summary = lateness.summary();
    EXPECT_EQ(summary.count, 100u);
    EXPECT_EQ(summary.medianUs, 3u);
    EXPECT_EQ(summary.highUs, 40u) << "only the latest byte of a hundred lies beyond";
}

// Sorted, the samples are one on time and two at the ceiling, so the median is already the
// ceiling.
TEST(SimLateness, EarlyCountsAsOnTimeAndTheCeilingHoldsTheRest) {
    qbsim::Lateness lateness;
    lateness.add(-5us);
    lateness.add(1s);
    lateness.add(1s);
    const auto summary = lateness.summary();
    EXPECT_EQ(summary.medianUs, qbsim::Lateness::kCeilingUs);
    EXPECT_EQ(summary.highUs, qbsim::Lateness::kCeilingUs);
    EXPECT_EQ(qbsim::Lateness().summary().count, 0u);
}

} // namespace
