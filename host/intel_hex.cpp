/*
 * Cuts a code image into 16-byte records, closes each with its checksum and appends the end
 * record, which is all that an empty image gives.
 */
#include "host/intel_hex.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t RecordBytes = 16;

std::string record(uint16_t address, const uint8_t *data, size_t count) {
    // The checksum makes a record's bytes, itself included, add up to 0 modulo 256: a sum of 0x1E
    // ends the line with E2.
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF));
    char text[8];
    std::snprintf(text, sizeof text, ":%02X%04X", static_cast<unsigned>(count), address);
    std::string line = std::string(text) + "00";
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02X", data[i]);
        line += text;
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(text, sizeof text, "%02X\n", static_cast<uint8_t>(-sum));
    return line + text;
}

} // namespace

std::string IntelHex_Text(const std::vector<uint8_t> &bytes) {
    std::string text;
    // 20 bytes give a record of 16 at 0000 and one of 4 at 0010.
    for (size_t at = 0; at < bytes.size(); at += RecordBytes)
        text += record(static_cast<uint16_t>(at), bytes.data() + at,
                       std::min(RecordBytes, bytes.size() - at));
    return text + ":00000001FF\n";
}
