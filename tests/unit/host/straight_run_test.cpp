// The straight runs stepping takes with one go-until, against the debuginfo tests' SDCC
// program: where each ends, and what it leaves on the stack for the guard of its end.
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/source/straight_run.h"

#include "tests/unit/host/debugged_program.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t SfrSp = 0x81;

mcs51isa::Instruction at(uint16_t address) {
    return mcs51isa::Isa_Decode(address, program().CodeReader());
}

StraightRun runOf(const std::string &text, bool into) {
    return StraightRun_From(program(), lineAddress(lineOf(text)), into);
}

TEST(StraightRun, StraightCodeRunsToTheNextLine) {
    const StraightRun run = runOf("parts[2] = v + w;", false);
    EXPECT_EQ(run.End, lineAddress(lineOf("parts[2] = v + w;") + 1));
    EXPECT_GT(run.Instructions, 1);
    EXPECT_FALSE(run.Calls);
    EXPECT_EQ(run.StackChange, 0);
}

TEST(StraightRun, ALoopsBranchEndsTheRun) {
    const mcs51isa::Instruction end = at(runOf("for (i = 0; i < steps; i++)", false).End);
    EXPECT_TRUE(end.Target().has_value());
    EXPECT_FALSE(StraightRun_IsCall(end));
}

// main keeps round on the stack across the calls, and scale is reentrant: its second
// argument is pushed before the call and SP set back after it, where the run must end.
TEST(StraightRun, NextRunsOverCallsAndCountsTheArgumentsPushed) {
    const StraightRun run = runOf("level = scale(walk(4), counter);", false);
    EXPECT_TRUE(run.Calls);
    EXPECT_EQ(run.StackChange, 2);
    const mcs51isa::Instruction end = at(run.End);
    ASSERT_EQ(end.OperandCount, 1);
    EXPECT_EQ(end.Operands[0].Kind, mcs51isa::OperandKind::Direct);
    EXPECT_EQ(end.Operands[0].Value, SfrSp);
}

TEST(StraightRun, StepEndsTheRunAtACallItEnters) {
    const StraightRun run = runOf("level = scale(walk(4), counter);", true);
    const mcs51isa::Instruction end = at(run.End);
    const debuginfo::Function *walk = debuginfo::Functions_Find(program().Info, "walk");
    ASSERT_TRUE(walk && walk->Entry);
    EXPECT_TRUE(StraightRun_IsCall(end));
    EXPECT_EQ(end.Target(), walk->Entry);
    EXPECT_FALSE(run.Calls);
    EXPECT_EQ(run.StackChange, 1);
}

} // namespace
