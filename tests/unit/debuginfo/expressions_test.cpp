// Expressions evaluated on the simulated 8051 running programs/*.c, stopped where the
// variables hold known values.
#include "debugged_program.h"
#include "host/debuginfo/cdb_reader.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/debuginfo/values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace debuginfo;

namespace {

struct Stop {
    const char *Name;
    const char *Function; // stop at its break address...
    const char *File;     // ...or at the line of File with Text
    const char *Text;
};

class StoppedProgram : public testing::Test {
  protected:
    void StopIn(const std::string &function) {
        const Function *found = Functions_Find(DebuggedProgram_Info(), function);
        ASSERT_NE(found, nullptr);
        const auto address =
            Functions_BreakAddress(DebuggedProgram_Info(), *found, target_.CodeReader());
        ASSERT_TRUE(address);
        ASSERT_TRUE(target_.RunTo(*address));
    }

    void StopAt(const std::string &file, const std::string &text) {
        const auto place =
            Lines_Find(DebuggedProgram_Info(), file, DebuggedProgram_LineOf(file, text));
        ASSERT_TRUE(place);
        ASSERT_TRUE(target_.RunTo(place->Address));
    }

    std::string Print(const std::string &expression, Radix radix = Radix::Natural) {
        std::string error;
        const auto value = Expressions_Evaluate(DebuggedProgram_Info(), expression,
                                                target_.Core.pc(), target_.MemoryReader(), &error);
        if (!value)
            return "error: " + error;
        return Values_Format(DebuggedProgram_Info(), *value->Type, value->Bytes, radix);
    }

    std::string Hex4(uint32_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04x", value);
        return text;
    }

    uint32_t MapAddress(const std::string &name) {
        return DebuggedProgram_Info().MapSymbols.at(name);
    }

    DebuggedTarget target_;
};

// At scale's first call main has set cursor and ready, and level and origin still hold
// their initial values; scale(walk(4), counter) has value 0+1+2+3 and factor 3.
TEST_F(StoppedProgram, GlobalsAndStaticsInEverySpace) {
    StopIn("scale");
    EXPECT_EQ(Print("counter"), "3");
    EXPECT_EQ(Print("level"), "-2");
    EXPECT_EQ(Print("level", Radix::Hex), "0xfffe");
    EXPECT_EQ(Print("origin"), "{x = 1, y = -2, tag = 305419896}");
    EXPECT_EQ(Print("origin.tag", Radix::Hex), "0x12345678");
    EXPECT_EQ(Print("table"), "{0, 1, 2, 3, 4, 5, 6, 7}");
    EXPECT_EQ(Print("table[6]"), "6");
    // Every module that includes <8051.h> declares P1; the port still reads as one.
    EXPECT_EQ(Print("P1"), "255");
    // Statics of other modules are out of sight.
    EXPECT_EQ(Print("hidden"), "error: no symbol \"hidden\" in the current context");
    EXPECT_EQ(Print("ticks"), "error: no symbol \"ticks\" in the current context");
}

TEST_F(StoppedProgram, PointersAndAddresses) {
    StopIn("scale");
    const std::string origin = Hex4(MapAddress("_origin"));
    EXPECT_EQ(Print("cursor"), "(unsigned char __xdata *) " + origin);
    EXPECT_EQ(Print("*cursor"), "1");
    // Pointer arithmetic wraps as addresses do, however large the index.
    EXPECT_EQ(Print("cursor[0x7fffffffffffffff]"), Print("cursor[-1]"));
    EXPECT_EQ(Print("&origin"), "(struct point __xdata *) " + origin);
    EXPECT_EQ(Print("*&origin"), "{x = 1, y = -2, tag = 305419896}");
    EXPECT_EQ(Print("(&origin)->y"), "error: expected a variable name in \"(&origin)->y\"");
    EXPECT_EQ(Print("&counter"), "(unsigned char __idata *) " + Hex4(MapAddress("_counter")));
    EXPECT_EQ(Print("&table[2]"), "(unsigned char __code *) " + Hex4(MapAddress("_table") + 2));
}

TEST_F(StoppedProgram, ParametersInRegistersAndOnTheStack) {
    StopIn("scale");
    EXPECT_EQ(Print("value"), "6");
    EXPECT_EQ(Print("factor"), "3");
    EXPECT_EQ(Print("result"), "error: result has no register at this point (optimised out)");
}

TEST_F(StoppedProgram, LocalOnTheStack) {
    StopAt("stack.c", "mark: sum_to result");
    EXPECT_EQ(Print("total"), "15");
}

// mix(round, counter) on the first round: a = 0 in a register, b = 3 and kept = a ^ b in
// data; main's static hidden has had sum_to(5) added.
TEST_F(StoppedProgram, NonReentrantLocalsInData) {
    StopAt("main.c", "mark: mix body");
    EXPECT_EQ(Print("a"), "0");
    EXPECT_EQ(Print("b"), "3");
    EXPECT_EQ(Print("kept"), "3");
    EXPECT_EQ(Print("hidden"), std::to_string(0x1234 + 15));
}

TEST_F(StoppedProgram, Refusals) {
    StopIn("twice");
    EXPECT_EQ(Print("parts"),
              "error: parts is a local of twice, an overlaid function whose locals SDCC does not "
              "describe: compile with --nooverlay or #pragma nooverlay");
    EXPECT_EQ(Print("v"), "error: no symbol \"v\" in the current context; twice is an overlaid "
                          "function whose locals SDCC does not describe: compile with --nooverlay "
                          "or #pragma nooverlay");
    EXPECT_EQ(Print("ready"), "error: ready is a __bit variable: SDCC records no address for it");
    EXPECT_EQ(Print("ratio"), "error: \"ratio\" is a float: floats are not supported");
    EXPECT_EQ(Print("origin.z"), "error: struct point has no member named z");
    EXPECT_EQ(Print("table[8]"), "error: index 8 is outside unsigned char [8]");
    EXPECT_EQ(Print("*counter"), "error: *: not a pointer in \"*counter\"");
    EXPECT_EQ(Print("counter.x"), "error: .x: not a struct in \"counter.x\"");
    EXPECT_EQ(Print("counter+1"), "error: unexpected '+1' in \"counter+1\"");
    EXPECT_EQ(Print("&ready"), "error: ready is a __bit variable: SDCC records no address for it");
}

TEST_F(StoppedProgram, UnreadableMemoryIsAnError) {
    StopIn("scale");
    std::string error;
    const auto failing = [](AddressSpace, uint32_t, size_t, std::vector<uint8_t> *) {
        return false;
    };
    EXPECT_FALSE(
        Expressions_Evaluate(DebuggedProgram_Info(), "origin", target_.Core.pc(), failing, &error));
    EXPECT_EQ(error, "cannot read 7 bytes at " + Hex4(MapAddress("_origin")) + " for \"origin\"");
}

// Hand-cut records, and a reader that answers 0x90 to every byte it is asked for and
// remembers where it was asked.
using Reads = std::vector<std::pair<AddressSpace, uint32_t>>;

Reads readsOf(const std::string &records, const std::string &expression,
              std::optional<uint16_t> pc) {
    std::istringstream in(records);
    DebugInfo info;
    std::string error;
    EXPECT_TRUE(Cdb_Parse(in, "m.cdb", &info, &error)) << error;
    Reads reads;
    const MemoryReader recording = [&](AddressSpace space, uint32_t address, size_t count,
                                       std::vector<uint8_t> *bytes) {
        reads.emplace_back(space, address);
        bytes->assign(count, 0x90);
        return true;
    };
    EXPECT_TRUE(Expressions_Evaluate(info, expression, pc, recording, &error)) << error;
    return reads;
}

// A register local is read from the register bank its function selects.
TEST(Fragments, RegisterLocalOfAFunctionUsingBankTwo) {
    EXPECT_EQ(readsOf("M:m\n"
                      "F:G$isr$0_0$0({2}DF,SV:S),C,0,0,1,1,2\n"
                      "S:Lm.isr$count$1_0$1({1}SC:U),R,0,0,[r3]\n"
                      "L:G$isr$0$0:100\n"
                      "L:XG$isr$0$0:120\n",
                      "count", 0x110),
              (Reads{{AddressSpace::Register, 2 * 8 + 3}}));
}

// What a __data pointer points at is internal RAM, never the SFR at the same address.
TEST(Fragments, DataPointerLeadsIntoInternalRam) {
    EXPECT_EQ(readsOf("M:m\n"
                      "S:G$p$0_0$0({1}DD,SC:U),E,0,0\n"
                      "L:G$p$0_0$0:30\n",
                      "*p", std::nullopt),
              (Reads{{AddressSpace::Data, 0x30}, {AddressSpace::Idata, 0x90}}));
}

} // namespace
