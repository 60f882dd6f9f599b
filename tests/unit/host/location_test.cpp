// Locations as the user names them, against the debug records of the debuginfo tests'
// SDCC program.
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"
#include "host/source/location.h"
#include "host/source/stop_report.h"

#include "tests/unit/host/debugged_program.h"

#include <gtest/gtest.h>

namespace {

// A refusal is recorded as a failure and the location is returned all the same. The current file
// counts only for text that gives a bare line number.
CodeLocation resolved(const std::string &text, const std::string &currentFile = "main.c") {
    CodeLocation location;
    std::string error;
    EXPECT_TRUE(Location_Resolve(&program(), text, currentFile, &location, &error)) << error;
    return location;
}

// The numbers are in hexadecimal on purpose: with records loaded, a bare decimal number is taken
// as a line of the current file.
TEST(Location, AddressesWithAndWithoutTheirSpace) {
    EXPECT_EQ(resolved("C:0x0085").Address, 0x85);
    EXPECT_EQ(resolved("0x85").Address, 0x85);
    EXPECT_EQ(resolved("c:0x10").Address, 0x10);
}

TEST(Location, AFunctionStopsAfterItsPrologue) {
    const debuginfo::Function *mix = debuginfo::Functions_Find(program().Info, "mix");
    // Both pointers are needed below, so the test stops here when the records lack the function or
    // its entry.
    ASSERT_TRUE(mix && mix->Entry);
    const CodeLocation location = resolved("mix");
    // The expected address is the one the debug records give for a breakpoint in mix, found by
    // reading its code, and not simply mix->Entry.
    EXPECT_EQ(location.Address,
              *debuginfo::Functions_BreakAddress(program().Info, *mix, program().CodeReader()));
    EXPECT_TRUE(location.Note.empty());
}

// The line is looked up by its marker comment, so main.c can gain or lose lines without a change
// here. A bare number means the same line as main.c with that number.
TEST(Location, LinesOfANamedOrTheCurrentFile) {
    const int body = lineOf("mark: mix body");
    EXPECT_EQ(resolved("main.c:" + std::to_string(body)).Address, lineAddress(body));
    EXPECT_EQ(resolved(std::to_string(body)).Address, lineAddress(body));
    EXPECT_TRUE(resolved(std::to_string(body)).Note.empty());
}

// The location takes the address of the next line that has code, and Note tells the user which
// line was used instead. An exact match leaves Note empty.
TEST(Location, ALineWithoutCodeMovesOnAndSaysSo) {
    const int empty = lineOf("mark: no code"), next = lineOf("mark: after no code");
    const CodeLocation location = resolved("main.c:" + std::to_string(empty));
    EXPECT_EQ(location.Address, lineAddress(next));
    EXPECT_EQ(location.Note, "line " + std::to_string(empty) +
                                 " of main.c has no code: using line " + std::to_string(next));
}

// WithRecords false stands for no program loaded: Location_Resolve then gets a null pointer in its
// place.
struct Refusal {
    const char *Name;
    const char *Text;
    const char *CurrentFile;
    bool WithRecords;
    const char *Error; // the start of the reason
};

class LocationRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(LocationRefusal, SaysWhy) {
    const Refusal &refusal = GetParam();
    CodeLocation location;
    std::string error;
    EXPECT_FALSE(Location_Resolve(refusal.WithRecords ? &program() : nullptr, refusal.Text,
                                  refusal.CurrentFile, &location, &error));
    // Only the beginning is compared, so a reason may go on with details such as the name of the
    // program.
    EXPECT_EQ(error.rfind(refusal.Error, 0), 0u) << error;
}

// A line past the last code has no later line to move to, so it is refused. A line number without
// a file needs a current one, which is empty in these cases, and an address in X is refused
// because a location must be in code.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationRefusal,
    testing::Values(Refusal{"UnknownFunction", "nosuch", "", true, "no function 'nosuch' in "},
                    Refusal{"LinePastTheEnd", "main.c:99999", "", true,
                            "no code at or after line 99999 of main.c"},
                    Refusal{"NoCurrentFile", "16", "", true,
                            "no current file for line 16: name it as FILE.c:16"},
                    Refusal{"BadLine", "main.c:x", "", true, "bad line number 'x'"},
                    Refusal{"DataAddress", "X:0x10", "", true, "address 'X:0x10' is not a code"},
                    Refusal{"NameWithoutRecords", "tick", "", false,
                            "'tick' needs debug records (symbols FILE.cdb)"}),
    [](const testing::TestParamInfo<Refusal> &info) { return info.param.Name; });

// The same text, 16, is a line number when records are loaded. Without them it is a decimal
// address, and no current file is needed.
TEST(Location, WithoutRecordsANumberIsAnAddress) {
    CodeLocation location;
    std::string error;
    ASSERT_TRUE(Location_Resolve(nullptr, "16", "", &location, &error)) << error;
    EXPECT_EQ(location.Address, 16);
}

// The last argument adds the line with the function and file. The line number, a tab and the
// source text follow in both forms. The source text is written out here, so a change to that line
// of main.c has to be made here too.
TEST(StopReport, AFunctionLineAndItsSource) {
    const int body = lineOf("mark: mix body");
    EXPECT_EQ(StopReport_Text(&program(), lineAddress(body), true),
              "mix () at main.c:" + std::to_string(body) + "\n" + std::to_string(body) +
                  "\t    *where += twice(a, b); /* mark: mix body */\n");
    EXPECT_EQ(StopReport_Text(&program(), lineAddress(body), false),
              std::to_string(body) + "\t    *where += twice(a, b); /* mark: mix body */\n");
}

// Address 0 has no source line, so the address and the decoded instruction take its place. The
// jump's target is left open, as it depends on how the program was linked.
TEST(StopReport, CodeWithoutRecordsByAddressAndInstruction) {
    // The reset vector jumps to the start-up code.
    EXPECT_EQ(StopReport_Text(&program(), 0, true).rfind("0x0000\n=> 0x0000:\tljmp 0x", 0), 0u);
}

} // namespace
