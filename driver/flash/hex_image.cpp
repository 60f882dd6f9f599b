/*
 * Decodes Intel HEX text line by line into a memory image. HexImage_Parse cuts out a line,
 * readRecord turns it into checked bytes, and applyRecord copies data or changes the state kept in
 * Walk, which carries the address base, the highest end and the end mark from record to record. A
 * record is applied only after its check succeeds, and the first error stops the parse with its
 * line number.
 */
#include "driver/flash/hex_image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr uint8_t Record_Data = 0x00;
constexpr uint8_t Record_EndOfFile = 0x01;
constexpr uint8_t Record_SegmentBase = 0x02;
constexpr uint8_t Record_LinearBase = 0x04;
constexpr uint8_t Record_LastKnownType = 0x05;

// Length, address (two bytes), type and checksum around the data.
constexpr size_t RecordOverhead = 5;
constexpr size_t RecordMaxBytes = 255 + RecordOverhead;

// The decoded bytes in line order: length, high and low offset byte, type, data, checksum. The
// accessors are meaningful only once readRecord has filled at least the five overhead bytes.
struct Record {
    uint8_t Bytes[RecordMaxBytes];
    uint8_t Type() const { return Bytes[3]; }
    uint8_t Length() const { return Bytes[0]; }
    uint16_t Offset() const { return static_cast<uint16_t>(Bytes[1] << 8 | Bytes[2]); }
    const uint8_t *Data() const { return Bytes + 4; }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An empty line counts as blank too, which is why readRecord may look at line[0] without a check.
bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

HexParseError readRecord(std::string_view line, Record &record) {
    if (line[0] != ':')
        return HexParseError::MissingColon;
    const std::string_view digits = line.substr(1);
    // Trailing spaces after a record are refused here as well, since only blank lines are skipped.
    for (const char c : digits)
        if (hexValue(c) < 0)
            return HexParseError::NotHexDigit;
    // These bounds come before decoding: at least 10 digits, so that the header fields exist, and
    // at most 520, so that the 260-byte buffer is not overrun.
    if (digits.size() % 2 != 0 || digits.size() < 2 * RecordOverhead ||
        digits.size() > 2 * RecordMaxBytes)
        return HexParseError::LengthMismatch;
    const size_t count = digits.size() / 2;
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        record.Bytes[i] =
            static_cast<uint8_t>(hexValue(digits[2 * i]) << 4 | hexValue(digits[2 * i + 1]));
        // The sum wraps at 8 bits and includes the checksum byte, so a good record ends at zero.
        // For :00000001FF the bytes add up to 0x100, which leaves 0.
        sum = static_cast<uint8_t>(sum + record.Bytes[i]);
    }
    if (count != record.Length() + RecordOverhead)
        return HexParseError::LengthMismatch;
    if (sum != 0)
        return HexParseError::BadChecksum;
    if (record.Type() > Record_LastKnownType)
        return HexParseError::UnknownRecordType;
    return HexParseError::None;
}

// Where the walk stands between records.
struct Walk {
    uint8_t *Image;
    size_t ImageSize;
    // Added to each data record's 16-bit offset; a new address record replaces it and does not add
    // to it.
    uint64_t Base = 0;
    uint32_t HighestEnd = 0;
    bool Ended = false;
};

HexParseError applyRecord(const Record &record, Walk &walk) {
    switch (record.Type()) {
    case Record_Data: {
        // The sum needs 64 bits: base 0xFFFF0000, offset 0xFFFF and 255 bytes end at 0x1000000FE,
        // which in 32 bits would wrap to 0xFE and pass the bound check.
        const uint64_t start = walk.Base + record.Offset();
        const uint64_t end = start + record.Length();
        if (end > walk.ImageSize)
            return HexParseError::BeyondImage;
        std::memcpy(walk.Image + start, record.Data(), record.Length());
        walk.HighestEnd = std::max(walk.HighestEnd, static_cast<uint32_t>(end));
        return HexParseError::None;
    }
    case Record_EndOfFile:
        walk.Ended = true;
        return HexParseError::None;
    case Record_SegmentBase:
    case Record_LinearBase: {
        if (record.Length() != 2)
            return HexParseError::BadAddressRecord;
        const uint64_t value = uint64_t{record.Data()[0]} << 8 | record.Data()[1];
        // A segment value of 0x1000 and a linear value of 0x0001 both give base 0x10000.
        walk.Base = record.Type() == Record_SegmentBase ? value << 4 : value << 16;
        return HexParseError::None;
    }
    default: // start addresses mean nothing to a flash image
        return HexParseError::None;
    }
}

} // namespace

// Records may come in any address order; where they overlap, the later one wins.
bool HexImage_Parse(const char *text, size_t length, uint8_t *image, size_t imageSize,
                    HexParseResult *result) {
    *result = {HexParseError::None, 0, 0};
    std::memset(image, 0xFF, imageSize);
    Walk walk{image, imageSize};
    bool sawRecord = false;
    size_t lineNumber = 0;
    size_t position = 0;
    while (position < length && !walk.Ended) {
        ++lineNumber;
        size_t end = position;
        while (end < length && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line(text + position, end - position);
        position = end;
        // The increment inside the condition consumes the line end whichever character it is. A
        // following LF is skipped only after a CR, so CR LF counts as one line and the reported
        // line numbers stay right.
        if (position < length && text[position++] == '\r' && position < length &&
            text[position] == '\n')
            ++position;
        if (isBlank(line))
            continue;
        Record record;
        HexParseError error = readRecord(line, record);
        if (error == HexParseError::None)
            error = applyRecord(record, walk);
        if (error != HexParseError::None) {
            *result = {error, lineNumber, 0};
            return false;
        }
        // Any accepted record counts, so a text holding just an end-of-file record succeeds with
        // an ImageSize of 0.
        sawRecord = true;
    }
    if (!sawRecord) {
        *result = {HexParseError::NoRecords, lineNumber == 0 ? 1 : lineNumber, 0};
        return false;
    }
    result->ImageSize = walk.HighestEnd;
    return true;
}

const char *HexImage_ErrorText(HexParseError error) {
    switch (error) {
    case HexParseError::None:
        return "no error";
    case HexParseError::NoRecords:
        return "no record in the file";
    case HexParseError::MissingColon:
        return "the line does not start with ':'";
    case HexParseError::NotHexDigit:
        return "a character that is not a hex digit";
    case HexParseError::LengthMismatch:
        return "the record's length does not match its line";
    case HexParseError::BadChecksum:
        return "the record's checksum does not match";
    case HexParseError::UnknownRecordType:
        return "unknown record type";
    case HexParseError::BadAddressRecord:
        return "an address record needs two data bytes";
    case HexParseError::BeyondImage:
        return "data beyond the image buffer";
    }
    return "unknown error";
}
