// Keyed byte scrambler for image buffers; applying it twice with one key restores the data.
#pragma once

#include <cstdint>

namespace serlink {

uint8_t ScrambleByte(uint8_t byte, unsigned positionInBlock, const uint8_t *key);
// Scrambles in place; answers the 32-bit wrapping sum of the output bytes.
int ScrambleBuffer(uint8_t *buffer, unsigned length, const uint8_t *key);

} // namespace serlink
