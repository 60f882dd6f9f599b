/*
 * Pins down a byte scrambler that works in place, undoes itself when run again with the same key,
 * and returns the sum of the bytes it leaves in the buffer. The first cases check properties: the
 * round trip, a pattern that repeats every 16 bytes, empty input and a sum that wraps. The last
 * one compares against fixed byte tables and also ties ScrambleBuffer to ScrambleByte.
 */
#include "serlink/scrambler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace serlink {
namespace {

const uint8_t Key[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                         0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// The unsigned start value makes the addition run in unsigned arithmetic, where overflow wraps;
// the cast then matches the int that ScrambleBuffer returns.
int byteSum(const std::vector<uint8_t> &bytes) {
    return static_cast<int>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEST(Scrambler, RoundTripRestoresDataAndSumsOutput) {
    // 1000 bytes are 62 whole blocks of 16 and 8 bytes more, so a partial last block is covered
    // too.
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    // Scrambling overwrites data, so the comparison needs a copy taken beforehand.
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
    // std::unique drops neighbouring duplicates, so the block is sorted first; it returns end()
    // just when no value repeats.
    std::sort(block.begin(), block.end());
    EXPECT_EQ(std::unique(block.begin(), block.end()), block.end());
}

TEST(Scrambler, EmptyBufferIsUntouchedAndSumsToZero) {
    // A real byte stands behind the pointer, so a write despite the zero length would show.
    uint8_t canary = 0x42;
    EXPECT_EQ(ScrambleBuffer(&canary, 0, Key), 0);
    EXPECT_EQ(canary, 0x42);
}

TEST(Scrambler, SumWrapsInThirtyTwoBits) {
    // Inputs that scramble to 0xFF under a zero key: 16,843,010 of them sum to
    // 2^32 + 254.
    const uint8_t zeroKey[16] = {};
    std::vector<uint8_t> data(16'843'010, 0xFF ^ 0x25);
    // 16,843,010 x 255 is 4,294,967,550; taking away 4,294,967,296 leaves 254.
    EXPECT_EQ(ScrambleBuffer(data.data(), static_cast<unsigned>(data.size()), zeroKey), 254);
    EXPECT_EQ(data.back(), 0xFF);
}

// Scrambled images must unscramble with every build, so the exact bytes are fixed.
struct GoldenCase {
    const char *Name;
    std::vector<uint8_t> Key;
    std::vector<uint8_t> Input;
    std::vector<uint8_t> Output;
    int Sum;
};

TEST(Scrambler, GivesTheFixedBytesAndSum) {
    const std::vector<uint8_t> countingKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::vector<uint8_t> mixedKey = {0x5A, 0xC3, 0x01, 0xFF, 0x80, 0x7E, 0x33, 0x99,
                                           0x10, 0xEE, 0x42, 0x24, 0x0F, 0xF0, 0x66, 0xA5};
    const GoldenCase cases[] = {
        {"zeros show which key byte serves each position",
         countingKey,
         std::vector<uint8_t>(16, 0),
         {0x22, 0x29, 0x24, 0x2B, 0x26, 0x2C, 0x25, 0x2E, 0x20, 0x2A, 0x27, 0x2D, 0x28, 0x21, 0x2F,
          0x23},
         632},
        {"counting bytes into a second block",
         std::vector<uint8_t>(Key, Key + 16),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {0xA2, 0xF8, 0x06, 0xD8, 0x62, 0x89, 0x33, 0xE9, 0x48, 0x23,
          0x1D, 0xB6, 0xC4, 0x7C, 0x91, 0x5C, 0xB2, 0xE8, 0x16, 0xC8},
         2658},
        {"a short buffer", mixedKey, {0xFF, 0xFF, 0xFF}, {0x43, 0xD5, 0x19}, 305},
    };
    for (const GoldenCase &c : cases) {
        std::vector<uint8_t> data = c.Input;
        EXPECT_EQ(ScrambleBuffer(data.data(), static_cast<unsigned>(data.size()), c.Key.data()),
                  c.Sum)
            << c.Name;
        EXPECT_EQ(data, c.Output) << c.Name;
        // The position restarts with each block. In the 20-byte case index 16 is position 0 again,
        // so the same mask turns input 0 into 0xA2 and input 16 into 0xB2.
        for (size_t i = 0; i < c.Input.size(); ++i)
            EXPECT_EQ(ScrambleByte(c.Input[i], i % 16, c.Key.data()), c.Output[i]) << c.Name << i;
    }
}

} // namespace
} // namespace serlink
