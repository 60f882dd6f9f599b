// Hand-cut .cdb fragments for what SDCC does not write: broken records, unknown ones,
// missing files.
#include "host/debuginfo/cdb_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace debuginfo;

namespace {

struct BrokenCase {
    const char *Name;
    const char *Text;
    const char *Error; // the start of the message
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BrokenCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *out) { *out << c.Name; }

class BrokenRecord : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRecord, NamesFileAndLine) {
    std::istringstream in(std::string("M:main\n") + GetParam().Text + "\n");
    DebugInfo info;
    std::string error;
    EXPECT_FALSE(Cdb_Parse(in, "prog.cdb", &info, &error));
    // rfind with position 0 can match only at the very start, so this is a prefix test. A match
    // further in gives npos and fails.
    EXPECT_EQ(error.rfind(GetParam().Error, 0), 0u) << error;
}

// Each text damages one thing: the type chain, a register name, the field count, an address, a
// line number or a struct member. In StructMemberBroken the first member is valid, so one bad
// member is enough to refuse the whole record. The last case parses as a number, but its offset -2
// lies before the struct.
INSTANTIATE_TEST_SUITE_P(
    Fragments, BrokenRecord,
    testing::Values(
        BrokenCase{"SymbolWithoutType", "S:G$counter$0_0$0,E,0,0", "prog.cdb:2: malformed S:"},
        BrokenCase{"TypeWithoutSign", "S:G$counter$0_0$0({1}SC),E,0,0", "prog.cdb:2: malformed S:"},
        BrokenCase{"UnclosedType", "S:G$counter$0_0$0({1}SC:U,E,0,0", "prog.cdb:2: malformed S:"},
        BrokenCase{"BadRegisterList", "S:Lmain.f$x$1_0$1({1}SC:U),R,0,0,[r9]",
                   "prog.cdb:2: malformed S:"},
        BrokenCase{"FunctionShortOfFields", "F:G$f$0_0$0({2}DF,SV:S),C,0,0",
                   "prog.cdb:2: malformed F:"},
        BrokenCase{"LinkerAddressNotHex", "L:G$counter$0_0$0:zz", "prog.cdb:2: malformed L:"},
        BrokenCase{"LineWithoutNumber", "L:C$main.c$x$1_0$1:10", "prog.cdb:2: malformed L:"},
        BrokenCase{"StructMemberBroken", "T:Fmain$p[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)({2}junk)]",
                   "prog.cdb:2: malformed T:"},
        BrokenCase{"StructMemberBeforeItsStruct", "T:Fmain$p[({-2}S:S$x$0_0$0({2}SI:S),Z,0,0)]",
                   "prog.cdb:2: malformed T:"}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return info.param.Name; });

// The record for box comes before the one for point, so its size cannot depend on point being
// known already. point is 2 + 2 = 4 bytes. box has one byte at offset 0 and two points at offset
// 1, so 1 + 2 * 4 = 9. crate holds only a box and is 9 too.
TEST(ReaderFragments, AStructHoldingAStructNamedLaterHasItsWholeSize) {
    std::istringstream in("M:main\n"
                          "T:Fmain$box[({0}S:S$tag$0_0$0({1}SC:U),Z,0,0)"
                          "({1}S:S$corners$0_0$0({8}DA2d,STpoint:S),Z,0,0)]\n"
                          "T:Fmain$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)"
                          "({2}S:S$y$0_0$0({2}SI:S),Z,0,0)]\n"
                          "T:Fmain$crate[({0}S:S$inner$0_0$0({9}STbox:S),Z,0,0)]\n");
    DebugInfo info;
    std::string error;
    ASSERT_TRUE(Cdb_Parse(in, "prog.cdb", &info, &error)) << error;
    EXPECT_EQ(info.Structs.at("point").Size, 4);
    EXPECT_EQ(info.Structs.at("box").Size, 9);
    EXPECT_EQ(info.Structs.at("crate").Size, 9);
}

// The unknown Z: record and the blank line must not stop the parse. The last L: record has no S:
// record to go with it, so it must not create a symbol, and exactly one symbol remains.
TEST(ReaderFragments, UnknownRecordsAreSkipped) {
    std::istringstream in("M:main\n"
                          "Z:something newer\n"
                          "\n"
                          "S:G$counter$0_0$0({1}SC:U),E,0,0\n"
                          "L:G$counter$0_0$0:8\n"
                          "L:G$unrelated_temporary$0_0$0:9\n");
    DebugInfo info;
    std::string error;
    ASSERT_TRUE(Cdb_Parse(in, "prog.cdb", &info, &error)) << error;
    ASSERT_EQ(info.Symbols.size(), 1u);
    // The 8 comes from the L: record, which is joined to the S: record by the shared name
    // G$counter$0_0$0.
    EXPECT_EQ(info.Symbols[0].Address, 8u);
}

TEST(ReaderFragments, KindsTheReaderDoesNotKnowStayUnknown) {
    // Q in the place of a base type is kept as Unknown and the symbol survives. An unknown letter
    // in the place of a derivation, as in "{1}Q,SC:U", is refused by Types_Parse instead.
    std::istringstream in("M:main\nS:G$wide$0_0$0({8}SQ:U),E,0,0\n");
    DebugInfo info;
    std::string error;
    ASSERT_TRUE(Cdb_Parse(in, "prog.cdb", &info, &error)) << error;
    EXPECT_EQ(info.Symbols.at(0).Type->Kind, TypeKind::Unknown);
}

// Each test gets a folder of its own, removed with its contents afterwards, so a file left by one
// test cannot hide a missing file in another.
class ReaderFiles : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-cdb-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's writable
        // buffer, and folder_ may be set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(ReaderFiles, MissingCdbIsNamed) {
    std::string error;
    const std::string path = (folder_ / "absent.cdb").string();
    EXPECT_FALSE(Cdb_ReadProgram(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(ReaderFiles, MissingMapIsNamed) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(folder_ / "prog.cdb") << "M:main\n";
    std::string error;
    // Only the .cdb path is passed. The reader looks for the map beside it under the same stem,
    // and the message must carry that derived path.
    EXPECT_FALSE(Cdb_ReadProgram((folder_ / "prog.cdb").string(), &error));
    EXPECT_NE(error.find((folder_ / "prog.map").string()), std::string::npos) << error;
}

TEST_F(ReaderFiles, BrokenRecordInFileNamesPathAndLine) {
    const std::string path = (folder_ / "prog.cdb").string();
    std::ofstream(path) << "M:main\nF:G$f\n";
    // An empty map is enough here. It has to exist so that the broken record is the only reason
    // for the failure.
    std::ofstream(folder_ / "prog.map") << "";
    std::string error;
    EXPECT_FALSE(Cdb_ReadProgram(path, &error));
    EXPECT_EQ(error.rfind(path + ":2: malformed F:", 0), 0u) << error;
}

} // namespace
