#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mcs51 {

struct HexChunk {
    uint32_t address;
    std::vector<uint8_t> bytes;
    int line;
};

struct HexImage {
    std::vector<HexChunk> chunks;
    std::string error; // empty when the text was accepted
};

// Parses Intel HEX text (CR LF or LF line ends) with full record checks: data,
// end-of-file, extended segment and linear addresses; start-address records are
// accepted and ignored.
HexImage parseIntelHex(std::string_view text);

// Replaces the flash contents with the image of a HEX file on erased (0xFF) flash.
// Answers an error text, empty on success; the flash is untouched on error.
std::string loadIntelHexFile(const std::string &path, std::span<uint8_t> flash);

} // namespace mcs51
