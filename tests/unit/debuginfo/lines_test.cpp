// The line table and function placement of programs/*.c, and where "break function" stops.
#include "debugged_program.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"

#include "host/debuginfo/cdb_reader.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace debuginfo;

namespace {

uint16_t entryOf(const std::string &name) {
    const Function *function = Functions_Find(DebuggedProgram_Info(), name);
    EXPECT_TRUE(function && function->Entry) << name;
    return function && function->Entry ? *function->Entry : 0;
}

uint16_t addressOfLine(const std::string &file, const std::string &text) {
    const auto place = Lines_Find(DebuggedProgram_Info(), file, DebuggedProgram_LineOf(file, text));
    EXPECT_TRUE(place) << text;
    return place ? place->Address : 0;
}

TEST(Lines, LineWithCodeIsFoundAsIs) {
    const int line = DebuggedProgram_LineOf("main.c", "mark: mix body");
    const auto place = Lines_Find(DebuggedProgram_Info(), "main.c", line);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Line, line);
    EXPECT_EQ(place->File, "main.c");
}

TEST(Lines, LineWithoutCodeMovesToTheNextLineWithCode) {
    const auto place = Lines_Find(DebuggedProgram_Info(), "main.c",
                                  DebuggedProgram_LineOf("main.c", "mark: no code"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Line, DebuggedProgram_LineOf("main.c", "mark: after no code"));
}

TEST(Lines, FileIsMatchedByBaseName) {
    const int line = DebuggedProgram_LineOf("stack.c", "mark: sum_to result");
    EXPECT_TRUE(Lines_Find(DebuggedProgram_Info(), "/some/where/stack.c", line));
}

TEST(Lines, NothingPastTheLastLineOrInAnotherFile) {
    EXPECT_FALSE(Lines_Find(DebuggedProgram_Info(), "main.c", 10000));
    EXPECT_FALSE(Lines_Find(DebuggedProgram_Info(), "absent.c", 1));
}

// SDCC gives main's header line and its first statement one address; the statement wins.
TEST(Lines, SharedAddressMapsToTheLastRecord) {
    const auto place = Lines_At(DebuggedProgram_Info(), entryOf("main"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Line, DebuggedProgram_LineOf("main.c", "cursor = "));
}

TEST(Lines, AddressInsideALineMapsToThatLine) {
    const uint16_t start = addressOfLine("main.c", "mark: after no code");
    const auto place = Lines_At(DebuggedProgram_Info(), static_cast<uint16_t>(start + 1));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Line, DebuggedProgram_LineOf("main.c", "mark: after no code"));
    EXPECT_EQ(place->Address, start);
}

// A line SDCC placed in two blocks: its first address is where it starts.
TEST(Lines, LineInTwoPlacesStartsAtItsLowerAddress) {
    std::istringstream in("M:m\n"
                          "L:C$m.c$5$2_0$2:20\n"
                          "L:C$m.c$5$1_0$1:10\n"
                          "L:C$m.c$7$1_0$1:30\n");
    DebugInfo info;
    std::string error;
    ASSERT_TRUE(Cdb_Parse(in, "m.cdb", &info, &error)) << error;
    const auto place = Lines_Find(info, "m.c", 5);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->Address, 0x10);
    EXPECT_EQ(Lines_Find(info, "m.c", 6)->Line, 7);
}

TEST(Lines, StartUpCodeHasNoLine) { EXPECT_FALSE(Lines_At(DebuggedProgram_Info(), 0x0000)); }

TEST(FunctionsAt, EntryAndEndBelongToTheFunction) {
    const DebugInfo &info = DebuggedProgram_Info();
    for (const Function &function : info.Functions) {
        ASSERT_TRUE(function.Entry && function.End) << function.Name;
        EXPECT_EQ(Functions_At(info, *function.Entry), &function) << function.Name;
        EXPECT_EQ(Functions_At(info, *function.End), &function) << function.Name;
    }
    EXPECT_EQ(Functions_At(info, 0x0000), nullptr);
}

struct BreakCase {
    const char *Function;
    const char *File;
    const char *FirstStatement; // "" when the break stays at the entry
};

void PrintTo(const BreakCase &c, std::ostream *out) { *out << c.Function; }

class BreakAddress : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakAddress, AfterThePrologueOnly) {
    const BreakCase &c = GetParam();
    DebuggedTarget target;
    const Function *function = Functions_Find(DebuggedProgram_Info(), c.Function);
    ASSERT_NE(function, nullptr);
    const uint16_t expected =
        *c.FirstStatement ? addressOfLine(c.File, c.FirstStatement) : entryOf(c.Function);
    EXPECT_EQ(Functions_BreakAddress(DebuggedProgram_Info(), *function, target.CodeReader()),
              expected);
}

INSTANTIATE_TEST_SUITE_P(
    Program, BreakAddress,
    testing::Values(
        // Its first statement's code starts at the entry.
        BreakCase{"main", "main.c", ""},
        // mov r7,dpl takes the argument into a register.
        BreakCase{"walk", "main.c", "int total = 0;"},
        BreakCase{"twice", "main.c", "parts[0] = v;"},
        // Pushes, mov psw,#0x08 for bank 1.
        BreakCase{"timer0_isr", "board.c", "ticks++;"},
        // push _bp, mov _bp,sp, then the arguments into registers.
        BreakCase{"scale", "stack.c", "int result = value * factor;"},
        // push _bp, mov a,sp, mov _bp,a, add a,#4, mov sp,a: a frame for the locals.
        BreakCase{"sum_to", "stack.c", "long total = 0;"}),
    [](const testing::TestParamInfo<BreakCase> &info) { return info.param.Function; });

} // namespace
