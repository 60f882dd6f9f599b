#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace probe {

inline constexpr uint8_t kFrameStart = 0x0F;
inline constexpr uint8_t kFrameEnd = 0xFF;
inline constexpr uint8_t kChipTagStart = 0x55;
inline constexpr std::size_t kChipTagLength = 6;

// A reply: start byte, the request's operation with bit 7 set, the address byte, the
// number of data bytes, the data, end byte.
std::vector<uint8_t> makeReply(uint8_t operation, uint8_t address, std::span<const uint8_t> data);

// "0F 40 20 01 02 FF"
std::string hexText(std::span<const uint8_t> bytes);

} // namespace probe
