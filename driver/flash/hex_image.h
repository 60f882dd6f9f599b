// Intel HEX text to a flash image: a pure function over memory, no files.
#pragma once

#include <cstddef>
#include <cstdint>

enum class HexParseError {
    None,
    NoRecords,         // nothing but blank lines
    MissingColon,      // a line that is neither blank nor starts with ':'
    NotHexDigit,       // a character of a record that is not a hex digit
    LengthMismatch,    // the line is shorter or longer than its length byte says
    BadChecksum,       // the record's bytes do not sum to zero
    UnknownRecordType, // a type other than 00 to 05
    BadAddressRecord,  // an extended-address record without exactly two data bytes
    BeyondImage,       // data that would land beyond the image buffer
};

struct HexParseResult {
    HexParseError Error;
    size_t Line;        // 1-based line of the error; 0 when there is none
    uint32_t ImageSize; // highest end address over the data records, 0 without any
};

// Fills the image with 0xFF, then writes every data record into it. Records end with CR LF,
// LF or CR; blank lines are skipped; extended segment (02) and linear (04) addresses apply
// to the data records after them; start addresses (03, 05) are ignored; the end-of-file
// record (01) ends the text, and a text without one gives what it has. False, with the
// error and its line in the result, when the text is refused; the image is then undefined.
bool HexImage_Parse(const char *text, size_t length, uint8_t *image, size_t imageSize,
                    HexParseResult *result);

// What went wrong, in a few words for an error line.
const char *HexImage_ErrorText(HexParseError error);
