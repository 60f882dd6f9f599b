/*
 * Checks the Intel HEX parser on text in memory and the loader on real files. Parsing yields
 * chunks of address and bytes, with an empty error string for success; loading fills a caller's
 * flash array and returns its error, prefixed with the path. The file tests each work in a
 * directory of their own, which is removed afterwards.
 */
#include "mcs51/intel_hex.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The last byte of a record brings the sum of all its bytes to zero modulo 256: 03 + 02 + 06 is
// 0B, so the checksum is F5.
TEST(SimIntelHex, ReadsDataRecordsWithEitherLineEnd) {
    for (const std::string end : {"\n", "\r\n"}) {
        const std::string text =
            ":03000000020006F5" + end + ":020010001234A8" + end + ":00000001FF" + end;
        const mcs51::HexImage image = mcs51::parseIntelHex(text);
        ASSERT_EQ(image.error, "");
        ASSERT_EQ(image.chunks.size(), 2u);
        EXPECT_EQ(image.chunks[0].address, 0x0000u);
        EXPECT_EQ(image.chunks[0].bytes, (std::vector<uint8_t>{0x02, 0x00, 0x06}));
        EXPECT_EQ(image.chunks[1].address, 0x0010u);
        EXPECT_EQ(image.chunks[1].bytes, (std::vector<uint8_t>{0x12, 0x34}));
    }
}

// A type 04 record supplies the upper 16 address bits, so 0001 and offset 0020 give 0x10020. A
// type 02 record supplies a segment that counts 16-byte units, so 0100 gives 0x1000 + 0x20.
TEST(SimIntelHex, AppliesExtendedAddresses) {
    const mcs51::HexImage linear =
        mcs51::parseIntelHex(":020000040001F9\n:01002000558A\n:00000001FF\n");
    ASSERT_EQ(linear.error, "");
    EXPECT_EQ(linear.chunks.at(0).address, 0x10020u);

    const mcs51::HexImage segment =
        mcs51::parseIntelHex(":020000020100FB\n:01002000558A\n:00000001FF\n");
    ASSERT_EQ(segment.error, "");
    EXPECT_EQ(segment.chunks.at(0).address, 0x1020u);
}

TEST(SimIntelHex, RefusesDamagedText) {
    struct Case {
        const char *text;
        const char *error;
    };
    // Each text breaks one rule where it can. The type 7 record has a correct checksum (07 + F9 =
    // 100h), so only its type can be refused, and the record without an end-of-file line is valid
    // in itself.
    const Case cases[] = {
        {":03000000020006F6\n:00000001FF\n", "line 1: checksum mismatch"},
        {"03000000020006F5\n", "line 1: record does not start with ':'"},
        {":0300000002000\n", "line 1: record is cut short"},
        {":04000000020006F5\n:00000001FF\n", "line 1: length field does not match the record"},
        {":03000000020006F5\n", "no end-of-file record"},
        {":00000007F9\n", "line 1: unknown record type 7"},
        {":0100000G00FF\n", "line 1: character that is not a hex digit"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mcs51::parseIntelHex(c.text).error, c.error) << c.text;
}

class SimIntelHexFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run in parallel processes out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("qbsim-hex-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Zero differs from the erased value FFh, so a test can tell whether the loader touched a
        // byte.
        flash_.fill(0x00);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string &text) {
        const auto path = (dir_ / "image.hex").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir_;
    std::array<uint8_t, 0x2000> flash_{};
};

TEST_F(SimIntelHexFile, LoadsOntoErasedFlash) {
    const std::string path = write(":020010001234A8\n:00000001FF\n");
    EXPECT_EQ(mcs51::loadIntelHexFile(path, flash_), "");
    EXPECT_EQ(flash_[0x0F], 0xFF);
    EXPECT_EQ(flash_[0x10], 0x12);
    EXPECT_EQ(flash_[0x11], 0x34);
    EXPECT_EQ(flash_[0x1FFF], 0xFF);
}

// The second record puts AA at 0x1FFF, the last valid address, and BB one past it. The first
// record is valid, yet its data must not show up in the flash either.
TEST_F(SimIntelHexFile, RefusesDataBeyondTheFlashAndLeavesItAlone) {
    const std::string path = write(":020010001234A8\n:021FFF00AABB7B\n:00000001FF\n");
    EXPECT_EQ(mcs51::loadIntelHexFile(path, flash_),
              path + ": line 2: data at 0x1FFF lies beyond the 8192-byte flash");
    EXPECT_EQ(flash_[0x10], 0x00);
}

TEST_F(SimIntelHexFile, ReportsAMissingFile) {
    const std::string path = (dir_ / "none.hex").string();
    EXPECT_EQ(mcs51::loadIntelHexFile(path, flash_), path + ": cannot be opened");
}

} // namespace
