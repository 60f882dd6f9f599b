#include "serlink/scrambler.h"

namespace serlink {

namespace {

// Which key byte serves which position of a 16-byte block; fixed forever, since
// scrambled images made by one build must unscramble with another.
constexpr uint8_t KeyPermutation[16] = {7, 12, 1, 14, 3, 9, 0, 11, 5, 15, 2, 8, 13, 4, 10, 6};
constexpr uint8_t BitMask = 0x25; // three bits set

} // namespace

uint8_t ScrambleByte(uint8_t byte, unsigned positionInBlock, const uint8_t *key) {
    return static_cast<uint8_t>(byte ^ key[KeyPermutation[positionInBlock % 16]] ^ BitMask);
}

int ScrambleBuffer(uint8_t *buffer, unsigned length, const uint8_t *key) {
    uint32_t sum = 0;
    for (unsigned i = 0; i < length; ++i) {
        buffer[i] = ScrambleByte(buffer[i], i % 16, key);
        sum += buffer[i];
    }
    return static_cast<int>(sum);
}

} // namespace serlink
