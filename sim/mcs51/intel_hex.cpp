/*
 * Turns Intel HEX text into addressed chunks and lays them into a flash buffer. The parser checks
 * a record completely before using it and stops at the first error, which it reports as text in
 * the image. The loader places nothing until the whole text has parsed and every chunk fits, so a
 * refused file leaves the buffer as it was.
 */
#include "mcs51/intel_hex.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace mcs51 {

namespace {

// Reads two digits of either case, high nibble first, and gives nullopt at the first other
// character. The caller must make sure that at + 1 lies inside the text, since the index is not
// checked here.
std::optional<uint8_t> hexByte(std::string_view text, std::size_t at) {
    uint8_t value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        const char c = text[i];
        uint8_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint8_t>(c - 'a' + 10);
        else
            return std::nullopt;
        value = static_cast<uint8_t>(value << 4 | digit);
    }
    return value;
}

std::string lineError(int line, const std::string &what) {
    return "line " + std::to_string(line) + ": " + what;
}

} // namespace

HexImage parseIntelHex(std::string_view text) {
    HexImage image;
    // Stays in force for the data records that follow until another extended address record
    // replaces it.
    uint32_t base = 0;
    int lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(position, end - position);
        // On a last line without a line feed this goes one past the size, which ends the loop.
        position = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;

        if (line[0] != ':') {
            image.error = lineError(lineNumber, "record does not start with ':'");
            return image;
        }
        // The shortest record is a colon and ten digits: length, two address bytes, type and
        // checksum. A colon plus whole digit pairs is always an odd count, so hexByte never runs
        // off the line.
        if (line.size() < 11 || line.size() % 2 == 0) {
            image.error = lineError(lineNumber, "record is cut short");
            return image;
        }
        std::vector<uint8_t> bytes;
        for (std::size_t i = 1; i < line.size(); i += 2) {
            const auto value = hexByte(line, i);
            if (!value) {
                image.error = lineError(lineNumber, "character that is not a hex digit");
                return image;
            }
            bytes.push_back(*value);
        }
        const std::size_t length = bytes[0];
        // The 5 counts the bytes around the data. Once this holds, the subspan below stays within
        // bytes.
        if (bytes.size() != length + 5) {
            image.error = lineError(lineNumber, "length field does not match the record");
            return image;
        }
        uint8_t sum = 0;
        for (const uint8_t byte : bytes)
            sum = static_cast<uint8_t>(sum + byte);
        // The checksum byte brings the sum to 0 modulo 256: 00 00 00 01 FF adds up to 0x100, which
        // wraps to 0.
        if (sum != 0) {
            image.error = lineError(lineNumber, "checksum mismatch");
            return image;
        }
        const uint32_t offset = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
        const uint8_t type = bytes[3];
        const auto data = std::span<const uint8_t>(bytes).subspan(4, length);
        switch (type) {
        case 0x00:
            image.chunks.push_back({base + offset, {data.begin(), data.end()}, lineNumber});
            break;
        case 0x01:
            // The only successful way out; text after the end-of-file record is not looked at.
            return image;
        case 0x02:
        case 0x04:
            if (length != 2) {
                image.error = lineError(lineNumber, "extended address record needs two bytes");
                return image;
            }
            // With data 12 00, type 0x02 gives base 0x12000 and type 0x04 gives 0x12000000.
            base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
            break;
        case 0x03:
        case 0x05:
            break;
        default:
            image.error = lineError(lineNumber, "unknown record type " + std::to_string(type));
            return image;
        }
    }
    image.error = "no end-of-file record";
    return image;
}

std::string loadIntelHexFile(const std::string &path, std::span<uint8_t> flash) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return path + ": cannot be opened";
    std::ostringstream text;
    text << file.rdbuf();
    const HexImage image = parseIntelHex(text.str());
    if (!image.error.empty())
        return path + ": " + image.error;
    for (const HexChunk &chunk : image.chunks) {
        // A chunk may end exactly at the flash size: 16 bytes at 0x1FF0 fit in 0x2000.
        if (chunk.address + chunk.bytes.size() > flash.size()) {
            char where[64];
            std::snprintf(where, sizeof where, "data at 0x%04X lies beyond the %zu-byte flash",
                          static_cast<unsigned>(chunk.address), flash.size());
            return path + ": " + lineError(chunk.line, where);
        }
    }
    // Gaps between chunks keep 0xFF, and where chunks overlap the later record wins.
    std::fill(flash.begin(), flash.end(), 0xFF);
    for (const HexChunk &chunk : image.chunks)
        std::copy(chunk.bytes.begin(), chunk.bytes.end(), flash.begin() + chunk.address);
    return {};
}

} // namespace mcs51
