/*
 * Checks how help text is wrapped to a width, and the texts made for the whole command list and
 * for one command. The wrapping cases compare complete results, while the other tests look for
 * beginnings and fragments.
 */
#include "host/help_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct WrapCase {
    const char *Name;
    const char *Text;
    size_t FirstColumn;
    size_t Indent;
    size_t Width;
    const char *Wrapped;
};

class HelpWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(HelpWrap, BreaksAtWordBoundaries) {
    const WrapCase &c = GetParam();
    EXPECT_EQ(Help_Wrap(c.Text, c.FirstColumn, c.Indent, c.Width), c.Wrapped);
}

// Width counts from the left edge, so a first line starting at column 6 has 4 of 10 columns left:
// aa ends at 8, and a blank with bb would reach 11, so bb moves down. A line that exactly fills
// the width, as 7 characters in 7, is not broken.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpWrap,
    testing::Values(WrapCase{"FitsOnOneLine", "aaa bbb", 0, 2, 7, "aaa bbb\n"},
                    WrapCase{"BreaksBeforeTheWordThatOverflows", "aaa bbb ccc", 0, 2, 8,
                             "aaa bbb\n  ccc\n"},
                    WrapCase{"ALongWordStandsAlone", "abcdefghij k", 0, 0, 5, "abcdefghij\nk\n"},
                    WrapCase{"TheFirstLineStartsAtItsColumn", "aa bb", 6, 0, 10, "aa\nbb\n"},
                    WrapCase{"LineEndsStartParagraphs", "aa\nbb cc", 0, 1, 80, "aa\n bb cc\n"},
                    WrapCase{"RunsOfBlanksAreOne", "aa   bb", 0, 0, 80, "aa bb\n"}),
    [](const testing::TestParamInfo<WrapCase> &info) { return info.param.Name; });

TEST(HelpText, TheListFitsTheWidthAndNamesEveryCommand) {
    for (const size_t width : {80u, 60u}) {
        const std::string list = Help_CommandList(width);
        std::istringstream lines(list);
        std::string line;
        while (std::getline(lines, line))
            if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
                // Only a line of two or more words is held to the width, since a single long word
                // cannot be broken.
                EXPECT_LE(line.size(), width) << "'" << line << "'";
            }
        // The blank after the word keeps a command such as reg from being found in the row of
        // regs.
        for (const CommandRow &row : Command_Table())
            EXPECT_NE(list.find("\n  " + std::string(row.Word) + " "), std::string::npos)
                << row.Word;
    }
}

TEST(HelpText, OneCommandShowsAllItsNotesAndAnAbbreviationItsCommand) {
    const std::string read = Help_Command(*Command_Find("read"), 80);
    EXPECT_EQ(read.rfind("read ADDR [COUNT]\n  read COUNT bytes", 0), 0u) << read;
    EXPECT_NE(read.find("D:0x82, D:0x83"), std::string::npos) << read;
    const std::string si = Help_Command(*Command_Find("si"), 80);
    EXPECT_EQ(si.rfind("si [N]\n  short for stepi\nstepi [N]\n  step N instructions", 0), 0u) << si;
}

} // namespace
