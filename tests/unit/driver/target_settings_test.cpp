/*
 * Checks the option text of the target settings in both directions, parsed into
 * Driver.TargetSettings and formatted back out of it. Both calls work on that one global, so a
 * test first sets it or parses into it and then looks at the three numbers or the text. A field
 * that is absent or has no readable number is expected at its default: 1, 115200 or 0x700.
 */
#include "driver/driver_state.h"
#include "driver/target_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct OptionCase {
    const char *Text;
    int32_t Port, Baud, Options;
};

// GoogleTest finds this printer through the namespace of OptionCase, so both must stay in the same
// one. Streaming a null char pointer is undefined, hence the branch.
void PrintTo(const OptionCase &c, std::ostream *out) {
    *out << '"' << (c.Text ? c.Text : "(null)") << '"';
}

class ParseTargetOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ParseTargetOptionsTest, ReadsEachFieldOverItsDefault) {
    const OptionCase &c = GetParam();
    // 7 is no field's default, so a field the parse left alone would fail against 1, 115200 or
    // 0x700.
    Driver.TargetSettings = {7, 7, 7}; // every parse starts from the defaults
    ParseTargetOptions(c.Text);
    EXPECT_EQ(Driver.TargetSettings.Port, c.Port);
    EXPECT_EQ(Driver.TargetSettings.Baud, c.Baud);
    EXPECT_EQ(Driver.TargetSettings.Options, c.Options);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTargetOptionsTest,
    testing::Values(OptionCase{"", 1, 115200, 0x700}, OptionCase{nullptr, 1, 115200, 0x700},
                    OptionCase{"-S2 -B19200 -O256", 2, 19200, 256},
                    OptionCase{"-B9600", 1, 9600, 0x700},
                    OptionCase{"-s3 -b1 -o2", 1, 115200, 0x700}, // letters are case-sensitive
                    OptionCase{"-Sx -B", 1, 115200, 0x700},      // no number keeps the default
                    OptionCase{"-O1793", 1, 115200, 0x701},      // other bits pass through
                    OptionCase{"-S3 -S4", 4, 115200, 0x700},     // the later one counts
                    OptionCase{"-S  -5", -5, 115200, 0x700},     // white space and sign
                    OptionCase{"-S0 -B123", 0, 123, 0x700},      // no range test
                    OptionCase{"--S7", 7, 115200, 0x700}, OptionCase{"-S-B2400", 1, 2400, 0x700},
                    OptionCase{"-B99999999999", 1, 2147483647, 0x700},
                    OptionCase{"-O-99999999999", 1, 115200, -2147483647 - 1},
                    OptionCase{"junk -X1 -S5x", 5, 115200, 0x700}));

TEST(FormatTargetOptions, WritesTheThreeNumbers) {
    char text[TargetOptions_TextSize];
    ParseTargetOptions("");
    FormatTargetOptions(text);
    EXPECT_STREQ(text, "-S1 -B115200 -O1792");

    ParseTargetOptions("-O1793 -S12");
    FormatTargetOptions(text);
    EXPECT_STREQ(text, "-S12 -B115200 -O1793");
}

TEST(FormatTargetOptions, TheLongestTextFits) {
    char text[TargetOptions_TextSize];
    // The lowest int32_t takes 11 characters, the most one can need, so the text is 41 characters
    // and its terminator.
    Driver.TargetSettings = {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
    FormatTargetOptions(text);
    EXPECT_STREQ(text, "-S-2147483648 -B-2147483648 -O-2147483648");
}

} // namespace
