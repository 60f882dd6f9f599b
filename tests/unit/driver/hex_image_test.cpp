/*
 * Checks HexImage_Parse with two tables of Intel HEX texts, one to accept and one to refuse. Each
 * text goes through parse, which supplies a prefilled image buffer and returns the verdict, the
 * result and the image together. Accepted texts are compared over the whole buffer, so bytes that
 * no record names are checked as well; refused ones must report the error and the line on which it
 * was found. Most records come from helpers that build them from type, address and data, while
 * texts with odd digits or a wrong checksum are written out by hand.
 */
#include "hex_records.h"

#include "driver/flash/hex_image.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// 20480 bytes, so 0x4FFF is the last address that a record may fill.
constexpr size_t ImageSize = 0x5000;

std::vector<uint8_t> bytes(size_t count, uint8_t first = 0) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(first + i);
    return data;
}

struct Loaded {
    bool Accepted;
    HexParseResult Result;
    std::vector<uint8_t> Image;
};

Loaded parse(const std::string &text) {
    // The buffer starts as 0x55 and not 0xFF, so a gap that reads 0xFF afterwards was filled by
    // the parser.
    Loaded loaded{false, {}, std::vector<uint8_t>(ImageSize, 0x55)};
    loaded.Accepted =
        HexImage_Parse(text.data(), text.size(), loaded.Image.data(), ImageSize, &loaded.Result);
    return loaded;
}

// Eight bytes, 0x10 to 0x17, at addresses 0 to 7; Eight0 below is the matching expectation.
const std::string Eight = dataRecord(0x0000, bytes(8, 0x10));

// Size is the highest address written plus one, whatever the order of the records, and not the
// number of data bytes.
struct GoodCase {
    const char *Name;
    std::string Text;
    uint32_t Size;
    std::map<uint32_t, uint8_t> Expected; // address -> byte; everything else is 0xFF
};

class HexImageAccepts : public testing::TestWithParam<GoodCase> {};

TEST_P(HexImageAccepts, GivesTheImageAndItsSize) {
    const GoodCase &c = GetParam();
    const Loaded loaded = parse(c.Text);
    ASSERT_TRUE(loaded.Accepted) << HexImage_ErrorText(loaded.Result.Error) << " at line "
                                 << loaded.Result.Line;
    EXPECT_EQ(loaded.Result.ImageSize, c.Size);
    for (uint32_t address = 0; address < ImageSize; ++address) {
        const auto expected = c.Expected.find(address);
        const uint8_t want = expected == c.Expected.end() ? 0xFF : expected->second;
        // Ends the test at the first wrong byte, which avoids thousands of messages when a whole
        // image is shifted.
        ASSERT_EQ(loaded.Image[address], want) << "at address " << address;
    }
}

// Turns a block of data into map entries: at(8, {1, 2}) expects 1 at address 8 and 2 at address 9.
std::map<uint32_t, uint8_t> at(uint32_t address, const std::vector<uint8_t> &data) {
    std::map<uint32_t, uint8_t> expected;
    for (size_t i = 0; i < data.size(); ++i)
        expected[address + static_cast<uint32_t>(i)] = data[i];
    return expected;
}

// Where both maps name an address the value from b wins, just as a later record overwrites an
// earlier one: merging 0xAA at address 2 into Eight0 replaces 0x12.
std::map<uint32_t, uint8_t> merged(std::map<uint32_t, uint8_t> a,
                                   const std::map<uint32_t, uint8_t> &b) {
    for (const auto &[address, value] : b)
        a[address] = value;
    return a;
}

const auto Eight0 = at(0, bytes(8, 0x10));

// A type 02 record holds a segment that is multiplied by 16: bytes 00 10 give base 0x100, so data
// at 0x0004 lands at 0x104 and the size is 0x105. The 255-byte record is the longest its one-byte
// count allows and ends at 0x1FF. Text after the end record is not even checked for valid digits,
// and a missing end record is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, HexImageAccepts,
    testing::Values(
        GoodCase{"OnlyTheEndRecord", EndRecord + "\r\n", 0, {}},
        GoodCase{"CrLf", Eight + "\r\n" + EndRecord + "\r\n", 8, Eight0},
        GoodCase{"LfAsSdccWritesIt", Eight + "\n" + dataRecord(8, {1, 2}) + "\n" + EndRecord + "\n",
                 10, merged(Eight0, at(8, {1, 2}))},
        GoodCase{"CrOnly", Eight + "\r" + dataRecord(8, {1, 2}) + "\r" + EndRecord + "\r", 10,
                 merged(Eight0, at(8, {1, 2}))},
        GoodCase{"BlankLinesAndNoFinalLineEnd", "\r\n \t\n" + Eight + "\n\n\r\n" + EndRecord, 8,
                 Eight0},
        GoodCase{"NoEndRecordLoadsWhatItHas", Eight + "\n", 8, Eight0},
        GoodCase{"NothingAfterTheEndRecordCounts",
                 Eight + "\n" + EndRecord + "\n" + dataRecord(0x40, {1}) + "\nnot hex\x1A", 8,
                 Eight0},
        GoodCase{"LowerCaseDigits", ":0400100001abCDef84\n" + EndRecord, 0x14,
                 at(0x10, {0x01, 0xAB, 0xCD, 0xEF})},
        GoodCase{"RecordOf255Bytes", dataRecord(0x0100, bytes(255)) + "\n" + EndRecord, 0x1FF,
                 at(0x100, bytes(255))},
        GoodCase{"GapStaysErased", Eight + "\n" + dataRecord(0x10, {7}) + "\n" + EndRecord, 0x11,
                 merged(Eight0, at(0x10, {7}))},
        GoodCase{"TheLaterRecordWins", Eight + "\n" + dataRecord(0x02, {0xAA}) + "\n" + EndRecord,
                 8, merged(Eight0, at(2, {0xAA}))},
        GoodCase{"SizeIsTheHighestEndNotTheLastRecord",
                 dataRecord(0x20, {1}) + "\n" + Eight + "\n" + EndRecord, 0x21,
                 merged(Eight0, at(0x20, {1}))},
        GoodCase{"SegmentBaseMovesTheData",
                 hexRecord(0x02, 0, {0x00, 0x10}) + "\n" + dataRecord(0x0004, {9}) + "\n" +
                     EndRecord,
                 0x105, at(0x104, {9})},
        GoodCase{"LinearBaseZeroAndStartAddressesAreHarmless",
                 hexRecord(0x04, 0, {0, 0}) + "\n" + hexRecord(0x05, 0, {0, 0, 0, 0}) + "\n" +
                     hexRecord(0x03, 0, {0, 0, 0, 0}) + "\n" + Eight + "\n" + EndRecord,
                 8, Eight0},
        GoodCase{"DataUpToTheLastByteOfTheBuffer", dataRecord(0x4FFF, {0x42}) + "\n" + EndRecord,
                 0x5000, at(0x4FFF, {0x42})}),
    [](const testing::TestParamInfo<GoodCase> &info) { return info.param.Name; });

// Line counts from 1 and includes blank lines. For data outside the image it is the line of the
// data record, not that of the base record before it.
struct BadCase {
    const char *Name;
    std::string Text;
    HexParseError Error;
    size_t Line;
};

class HexImageRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(HexImageRefuses, NamesTheErrorAndItsLine) {
    const BadCase &c = GetParam();
    const Loaded loaded = parse(c.Text);
    EXPECT_FALSE(loaded.Accepted);
    EXPECT_EQ(loaded.Result.Error, c.Error) << HexImage_ErrorText(loaded.Result.Error);
    EXPECT_EQ(loaded.Result.Line, c.Line);
}

// Changes only the last digit and keeps it a hex digit, so length and form stay valid and the
// checksum alone is wrong. The record must not be empty.
std::string withChecksumChanged(std::string record) {
    record.back() = record.back() == '0' ? '1' : '0';
    return record;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexImageRefuses,
    testing::Values(
        BadCase{"EmptyText", "", HexParseError::NoRecords, 1},
        BadCase{"OnlyBlankLines", "\r\n\n  \r\n", HexParseError::NoRecords, 3},
        BadCase{"FirstCharacterNotAColon", "X" + Eight, HexParseError::MissingColon, 1},
        BadCase{"IndentedRecord", "\n " + Eight, HexParseError::MissingColon, 2},
        BadCase{"StrayTextBetweenRecords", Eight + "\r\nhello\r\n" + EndRecord,
                HexParseError::MissingColon, 2},
        BadCase{"NotAHexDigit", Eight + "\n:0100000G00FF\n", HexParseError::NotHexDigit, 2},
        BadCase{"SpaceInsideARecord", ":01000000 00FF\n", HexParseError::NotHexDigit, 1},
        BadCase{"ShortRecord", Eight.substr(0, Eight.size() - 2) + "\n" + EndRecord,
                HexParseError::LengthMismatch, 1},
        BadCase{"LongRecord", Eight + "00\n" + EndRecord, HexParseError::LengthMismatch, 1},
        BadCase{"OddDigitCount", ":0000000\n", HexParseError::LengthMismatch, 1},
        BadCase{"TooShortForAnyRecord", ":00\n", HexParseError::LengthMismatch, 1},
        BadCase{"CorruptedChecksum",
                Eight + "\n" + withChecksumChanged(dataRecord(8, {1, 2, 3})) + "\n" + EndRecord,
                HexParseError::BadChecksum, 2},
        BadCase{"CorruptedDataByte", ":0100000001FF\n", HexParseError::BadChecksum, 1},
        BadCase{"UnknownRecordType", hexRecord(0x06, 0, {1}) + "\n" + EndRecord,
                HexParseError::UnknownRecordType, 1},
        BadCase{"AddressRecordOfOneByte", hexRecord(0x04, 0, {1}) + "\n" + EndRecord,
                HexParseError::BadAddressRecord, 1},
        BadCase{"DataBeyondTheBuffer", dataRecord(0x4FFF, {1, 2}) + "\n" + EndRecord,
                HexParseError::BeyondImage, 1},
        BadCase{"LinearBaseBeyondTheBuffer",
                hexRecord(0x04, 0, {0, 1}) + "\n" + dataRecord(0, {1}) + "\n" + EndRecord,
                HexParseError::BeyondImage, 2},
        BadCase{"SegmentBaseBeyondTheBuffer",
                hexRecord(0x02, 0, {0x05, 0x00}) + "\n" + dataRecord(0, {1}) + "\n" + EndRecord,
                HexParseError::BeyondImage, 2},
        BadCase{"RecordWrappingPastTheSegment", dataRecord(0xFFFF, {1, 2}) + "\n" + EndRecord,
                HexParseError::BeyondImage, 1}),
    [](const testing::TestParamInfo<BadCase> &info) { return info.param.Name; });

} // namespace
