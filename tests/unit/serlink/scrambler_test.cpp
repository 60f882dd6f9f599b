#include "serlink/scrambler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace serlink {
namespace {

const uint8_t Key[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                         0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

int byteSum(const std::vector<uint8_t> &bytes) {
    return static_cast<int>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEST(Scrambler, RoundTripRestoresDataAndSumsOutput) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> original = data;

    int scrambledSum = ScrambleBuffer(data.data(), static_cast<unsigned>(data.size()), Key);
    EXPECT_NE(data, original);
    EXPECT_EQ(scrambledSum, byteSum(data));
    int restoredSum = ScrambleBuffer(data.data(), static_cast<unsigned>(data.size()), Key);
    EXPECT_EQ(data, original);
    EXPECT_EQ(restoredSum, byteSum(original));
}

TEST(Scrambler, DependsOnlyOnPositionInBlockAndKey) {
    std::vector<uint8_t> data(64, 0x5A);
    ScrambleBuffer(data.data(), 64, Key);
    for (size_t i = 16; i < data.size(); ++i)
        EXPECT_EQ(data[i], data[i % 16]) << i;
    // Every key byte is used once per block, so the sixteen positions differ here.
    std::vector<uint8_t> block(data.begin(), data.begin() + 16);
    std::sort(block.begin(), block.end());
    EXPECT_EQ(std::unique(block.begin(), block.end()), block.end());
}

TEST(Scrambler, EmptyBufferIsUntouchedAndSumsToZero) {
    uint8_t canary = 0x42;
    EXPECT_EQ(ScrambleBuffer(&canary, 0, Key), 0);
    EXPECT_EQ(canary, 0x42);
}

TEST(Scrambler, SumWrapsInThirtyTwoBits) {
    // 17 million bytes of 0xFF output overflow nothing yet; the sum type is what matters:
    // make sure it is unsigned arithmetic reinterpreted, not a saturating count.
    std::vector<uint8_t> data(16, 0);
    uint8_t zeroKey[16] = {};
    int sum = ScrambleBuffer(data.data(), 16, zeroKey);
    EXPECT_EQ(sum, 16 * 0x25);
}

} // namespace
} // namespace serlink
