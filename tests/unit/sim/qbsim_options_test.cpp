/*
 * Checks how qbsim turns its arguments into Options. Accepted command lines are compared field by
 * field, and refused ones must yield no options but an error text. Parsing is the whole subject:
 * no link is opened, no file is read and no probe is started. The refusals also pin down which
 * options may be combined, chiefly what batch mode demands and rules out.
 */
#include "qbsim/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Taking a vector lets the tests pass braced lists. The views point at string literals, which live
// as long as the program, so results can be examined after the vector is gone.
qbsim::ParsedCommandLine parse(std::vector<std::string_view> arguments) {
    return qbsim::parseCommandLine(arguments);
}

TEST(SimOptions, ServingOptions) {
    const auto parsed = parse({"--link", "/tmp/com3", "--hex", "fw.hex", "--baud", "115200",
                               "--clock", "0", "--trace", "--start", "halted", "--pacing-report"});
    // This has to be an ASSERT: going on after a refused command line would dereference an empty
    // optional.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const qbsim::Options &o = *parsed.options;
    EXPECT_EQ(o.linkPath, "/tmp/com3");
    EXPECT_EQ(o.hexFile, "fw.hex");
    EXPECT_EQ(o.baud, 115200u);
    // Zero is a valid clock, although a small value such as 5 is refused.
    EXPECT_EQ(o.clockHz, 0u);
    EXPECT_TRUE(o.trace);
    EXPECT_TRUE(o.pacingReport);
    EXPECT_EQ(o.probe.start, probe::RunState::Halted);
    EXPECT_FALSE(o.batch);
}

TEST(SimOptions, SerialPortOnAPseudoTerminalOrStandardInputAndOutput) {
    const auto served = parse({"--link", "/tmp/com3", "--uart", "/tmp/board"});
    ASSERT_TRUE(served.options) << served.error;
    EXPECT_EQ(served.options->uart, "/tmp/board");
    // Batch mode accepts the serial port on stdio, while a terminal path together with --batch is
    // among the refused lines.
    const auto batch = parse({"--batch", "--hex", "p.hex", "--uart", "stdio"});
    ASSERT_TRUE(batch.options) << batch.error;
    EXPECT_EQ(batch.options->uart, qbsim::kUartStdio);
    EXPECT_EQ(parse({}).options->uart, "") << "by default output only, on standard output";
}

TEST(SimOptions, Defaults) {
    const auto parsed = parse({});
    ASSERT_TRUE(parsed.options);
    // Zero here means that no rate was given. It cannot be confused with a request, since --baud 0
    // is refused.
    EXPECT_EQ(parsed.options->baud, 0u);
    EXPECT_EQ(parsed.options->clockHz, 12'000'000u);
    EXPECT_EQ(parsed.options->probe.start, probe::RunState::Running);
    EXPECT_EQ(parsed.options->probe.faults.dropRate, 0.0);
}

TEST(SimOptions, FaultOptions) {
    // Rates run from 0 to 1 with both ends allowed, so --corrupt 1 is the upper limit; 1.5 and
    // -0.1 are refused.
    const auto parsed =
        parse({"--seed", "42", "--drop", "0.25", "--corrupt", "1", "--delay", "0.5", "--delay-ms",
               "900", "--silent-after", "10", "--other-chip", "--bad-bp-readback"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const probe::ProbeOptions &p = parsed.options->probe;
    EXPECT_EQ(p.faults.seed, 42u);
    // Comparing doubles exactly works because 0.25, 0.5 and 1 have exact binary forms.
    EXPECT_EQ(p.faults.dropRate, 0.25);
    EXPECT_EQ(p.faults.corruptRate, 1.0);
    EXPECT_EQ(p.faults.delayRate, 0.5);
    EXPECT_EQ(p.faults.delayMs, 900u);
    EXPECT_EQ(p.faults.silentAfter, 10u);
    EXPECT_TRUE(p.otherChip);
    EXPECT_TRUE(p.misreportBreakpoints);
}

TEST(SimOptions, BatchWithDumps) {
    // A dump is SPACE:START:LENGTH, with each number in decimal or hex. These three ranges end
    // exactly at the last byte of their space: 0xFFF0 plus 16 is 0x10000, and 0x80 plus 128 is
    // 0x100.
    const auto parsed =
        parse({"--batch", "--hex", "p.hex", "--max", "0x1000", "--dump", "iram:0:0x100", "--dump",
               "sfr:0x80:128", "--dump", "xram:0xFFF0:16"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const qbsim::Options &o = *parsed.options;
    EXPECT_TRUE(o.batch);
    EXPECT_EQ(o.maxInstructions, 0x1000u);
    // The size is asserted before the entries are indexed.
    ASSERT_EQ(o.dumps.size(), 3u);
    EXPECT_EQ(o.dumps[0].space, qbsim::MemorySpace::Iram);
    EXPECT_EQ(o.dumps[0].length, 0x100u);
    EXPECT_EQ(o.dumps[1].space, qbsim::MemorySpace::Sfr);
    EXPECT_EQ(o.dumps[1].start, 0x80u);
    EXPECT_EQ(o.dumps[2].space, qbsim::MemorySpace::Xram);
    EXPECT_EQ(o.dumps[2].start, 0xFFF0u);
}

TEST(SimOptions, RefusedCommandLines) {
    // Among the dumps, iram:0xF0:0x20 would end at 0x110, past the 256 bytes, and sfr:0x10:4
    // starts below 0x80. Other rows miss a value, give one out of range, or combine options that
    // exclude each other.
    const std::vector<std::vector<std::string_view>> refused = {
        {"--bogus"},
        {"--baud"},
        {"--baud", "0"},
        {"--baud", "96k"},
        {"--clock", "5"},
        {"--drop", "1.5"},
        {"--drop", "-0.1"},
        {"--start", "sleeping"},
        {"--link", "a", "--device", "b"},
        {"--batch"},
        {"--batch", "--hex", "p.hex", "--link", "a"},
        {"--dump", "iram:0:16"},
        {"--batch", "--hex", "p.hex", "--dump", "iram:0xF0:0x20"},
        {"--batch", "--hex", "p.hex", "--dump", "sfr:0x10:4"},
        {"--batch", "--hex", "p.hex", "--dump", "code:0:4"},
        {"--batch", "--hex", "p.hex", "--dump", "xram:0:0"},
        {"--batch", "--hex", "p.hex", "--max", "0"},
        {"--uart"},
        {"--uart", ""},
        {"--batch", "--hex", "p.hex", "--uart", "/tmp/board"},
        {"--link", "/tmp/com3", "--uart", "/tmp/com3"},
    };
    for (const auto &arguments : refused) {
        const auto parsed = parse(arguments);
        EXPECT_FALSE(parsed.options) << arguments.front();
        EXPECT_NE(parsed.error, "");
    }
}

TEST(SimOptions, Help) {
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_NE(qbsim::usageText().find("--batch"), std::string::npos);
}

} // namespace
