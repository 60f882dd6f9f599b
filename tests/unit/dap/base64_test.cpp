/*
 * Checks Base64 both ways on inputs of zero to four bytes, so that each padding length occurs,
 * then checks which texts the decoder refuses.
 */
#include "host/dap/base64.h"

#include <gtest/gtest.h>

namespace {

struct Base64Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    const char *Text;
};

class Base64 : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesAndDecodesBack) {
    EXPECT_EQ(dap::Base64_Encode(GetParam().Bytes), GetParam().Text);
    // The stale byte shows that decoding replaces the old contents: for the empty text it must
    // vanish.
    std::vector<uint8_t> bytes{0x55};
    ASSERT_TRUE(dap::Base64_Decode(GetParam().Text, &bytes));
    EXPECT_EQ(bytes, GetParam().Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Base64,
    testing::Values(Base64Case{"Empty", {}, ""}, Base64Case{"OneByte", {0xFF}, "/w=="},
                    Base64Case{"TwoBytes", {0x00, 0x10}, "ABA="},
                    Base64Case{"ThreeBytes", {0x12, 0x00, 0x85}, "EgCF"},
                    Base64Case{"FourBytes", {0xDE, 0xAD, 0xBE, 0xEF}, "3q2+7w=="}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(Base64Refuses, TextThatIsNotBase64) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(dap::Base64_Decode("ab$d", &bytes));
    // Five characters leave one over after a group of four, and its 6 bits cannot fill a byte.
    EXPECT_FALSE(dap::Base64_Decode("abcde", &bytes));
    EXPECT_TRUE(dap::Base64_Decode("3q2+7w", &bytes)); // padding left out
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
}

} // namespace
