// Intel HEX records with their checksums, written the way a test needs them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::string hexRecord(uint8_t type, uint16_t address, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                  type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (const uint8_t byte : bytes)
        sum = static_cast<uint8_t>(sum + byte);
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string text = ":";
    char digits[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

inline std::string dataRecord(uint16_t address, const std::vector<uint8_t> &data) {
    return hexRecord(0x00, address, data);
}

inline const std::string EndRecord = ":00000001FF";

// Data records of at most 16 bytes covering the bytes from address 0, then the end record,
// each line ended with `lineEnd`.
inline std::string hexFileOf(const std::vector<uint8_t> &image, const std::string &lineEnd) {
    std::string text;
    for (size_t at = 0; at < image.size(); at += 16) {
        const size_t count = image.size() - at < 16 ? image.size() - at : 16;
        text += dataRecord(static_cast<uint16_t>(at),
                           std::vector<uint8_t>(image.begin() + static_cast<long>(at),
                                                image.begin() + static_cast<long>(at + count))) +
                lineEnd;
    }
    return text + EndRecord + lineEnd;
}
