/*
 * These table-driven tests pin how Words_Split cuts a command line into words with shell-like
 * quoting. One suite compares the words of lines that must split, the other the error text of
 * lines that must be refused, so a new case is one more entry in the matching table.
 */
#include "host/words.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *Line;
    std::vector<std::string> Words;
};

class WordsSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(WordsSplit, GivesTheShellsWords) {
    // The stale entry makes the comparison fail unless Words_Split drops what the caller's vector
    // held before, even for an empty line.
    std::vector<std::string> words{"stale"};
    std::string error;
    ASSERT_TRUE(Words_Split(GetParam().Line, &words, &error)) << error;
    EXPECT_EQ(words, GetParam().Words);
}

// Adjoining quoted and bare pieces join into one word, and an empty pair of quotes still gives an
// empty word. Within double quotes a backslash is dropped before a quote or another backslash but
// kept before n.
INSTANTIATE_TEST_SUITE_P(
    Lines, WordsSplit,
    testing::Values(SplitCase{"", {}}, SplitCase{"  \t \r\n", {}},
                    SplitCase{"read X:0 9", {"read", "X:0", "9"}},
                    SplitCase{"  read\tX:0   9  ", {"read", "X:0", "9"}},
                    SplitCase{"break 0x10 --command \"echo hi\"",
                              {"break", "0x10", "--command", "echo hi"}},
                    SplitCase{"a\"b c\"d", {"ab cd"}}, SplitCase{"\"\" x", {"", "x"}},
                    SplitCase{"'it''s' ok", {"its", "ok"}}, SplitCase{"'a \\\" b'", {"a \\\" b"}},
                    SplitCase{"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
                    SplitCase{"a\\ b c", {"a b", "c"}}, SplitCase{"# only a comment", {}},
                    SplitCase{"regs # the window", {"regs"}},
                    SplitCase{"echo a#b \"#c\"", {"echo", "a#b", "#c"}}));

struct BadCase {
    const char *Line;
    const char *Error;
};

class WordsRefuse : public testing::TestWithParam<BadCase> {};

TEST_P(WordsRefuse, NamesTheFault) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(Words_Split(GetParam().Line, &words, &error));
    EXPECT_EQ(error, GetParam().Error);
}

INSTANTIATE_TEST_SUITE_P(Lines, WordsRefuse,
                         testing::Values(BadCase{"break 0x10 --command \"echo",
                                                 "unterminated double quote"},
                                         BadCase{"\"ends in \\\"", "unterminated double quote"},
                                         BadCase{"say 'it", "unterminated single quote"},
                                         BadCase{"read X:0 \\", "the line ends in a backslash"}));

} // namespace
