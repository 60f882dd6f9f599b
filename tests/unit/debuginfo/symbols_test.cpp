// Which variables code sees where, and lists by pattern, on programs/*.c.
#include "debugged_program.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace debuginfo;

namespace {

// Keeps the order of the input, which matters because several tests below compare order as well as
// content.
std::vector<std::string> namesOf(const std::vector<const Symbol *> &symbols) {
    std::vector<std::string> names;
    for (const Symbol *symbol : symbols)
        names.push_back(symbol->Name);
    return names;
}

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The order decides which variable a name means when a local, a static and a global share it: the
// first match is the innermost one.
TEST(SymbolsVisible, LocalsFirstThenTheModulesStaticsThenGlobals) {
    const DebugInfo &info = DebuggedProgram_Info();
    const auto visible = Symbols_Visible(info, *Functions_Find(info, "mix")->Entry);
    const std::vector<std::string> names = namesOf(visible);
    // ASSERT, because the loop below reads the first four entries without a further check.
    ASSERT_GE(visible.size(), 4u);
    // The four are the locals of mix: its parameters a and b, and kept and where.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(visible[i]->Function, "mix") << names[i];
    EXPECT_TRUE(contains(names, "hidden"));
    EXPECT_TRUE(contains(names, "counter"));
    EXPECT_FALSE(contains(names, "ticks")); // a static of board.c
    EXPECT_FALSE(contains(names, "total")); // locals of other functions
    // Comparing iterators into the same vector compares positions, so this checks that the static
    // of main.c comes before the global.
    const auto hidden = std::find(names.begin(), names.end(), "hidden");
    const auto counter = std::find(names.begin(), names.end(), "counter");
    EXPECT_LT(hidden, counter);
}

TEST(SymbolsVisible, OutsideAnyFunctionOnlyGlobalsAndStatics) {
    // Address 0 is the 8051 reset vector, which belongs to none of the C functions, so there is no
    // function whose locals could be listed.
    const auto visible = Symbols_Visible(DebuggedProgram_Info(), 0x0000);
    EXPECT_TRUE(std::none_of(visible.begin(), visible.end(), [](const Symbol *symbol) {
        return symbol->Scope == SymbolScope::Local;
    }));
}

// The pattern also names kept, a local of mix, and the result leaves it out. ticks is included
// although it is static in another module, since this search does not depend on a code address.
TEST(SymbolsMatching, GlobalsAndStaticsInNameOrder) {
    std::vector<const Symbol *> found;
    std::string error;
    ASSERT_TRUE(
        Symbols_Matching(DebuggedProgram_Info(), "^(level|counter|ticks|kept)$", &found, &error));
    EXPECT_EQ(namesOf(found), (std::vector<std::string>{"counter", "level", "ticks"}));
}

// The pattern is searched for within the name and need not cover all of it: "^s" is enough to find
// scale and sum_to.
TEST(FunctionsMatching, ByPattern) {
    std::vector<const Function *> found;
    std::string error;
    ASSERT_TRUE(Functions_Matching(DebuggedProgram_Info(), "^s", &found, &error));
    std::vector<std::string> names;
    for (const Function *function : found)
        names.push_back(function->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"scale", "sum_to"}));
}

// A lone "(" is an unclosed group. The failure comes back as false with a message that quotes the
// pattern, not as an exception.
TEST(SymbolsMatching, BadPatternIsRefused) {
    std::vector<const Symbol *> found;
    std::string error;
    EXPECT_FALSE(Symbols_Matching(DebuggedProgram_Info(), "(", &found, &error));
    EXPECT_EQ(error.rfind("bad regular expression '('", 0), 0u) << error;
}

} // namespace
