/*
 * Builds reply frames byte by byte and writes bytes as spaced hex text for people to read.
 */
#include "probe/wire_format.h"

#include <cstdio>

namespace probe {

std::vector<uint8_t> makeReply(uint8_t operation, uint8_t address, std::span<const uint8_t> data) {
    std::vector<uint8_t> reply;
    reply.reserve(data.size() + 5);
    reply.push_back(kFrameStart);
    // Operation 0x40 is answered as 0xC0.
    reply.push_back(static_cast<uint8_t>(operation | 0x80));
    reply.push_back(address);
    // The count is a single byte, so callers must pass at most 255 data bytes.
    reply.push_back(static_cast<uint8_t>(data.size()));
    for (const uint8_t byte : data)
        reply.push_back(byte);
    reply.push_back(kFrameEnd);
    return reply;
}

std::string hexText(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty())
            text.push_back(' ');
        text += digits;
    }
    return text;
}

} // namespace probe
