/*
 * Converts between banked code addresses and linear ones, in which the 32 KB bank 0x80 follows
 * directly on the first 32 KB.
 */
#include "driver/address.h"

namespace {
constexpr uint8_t FirstBank = 0x80;
constexpr uint8_t LastBank = 0x9F;
constexpr uint32_t BankSize = 0x8000;
} // namespace

uint32_t Addr_ToLinear(uint32_t a) {
    const uint8_t bank = Addr_Bank(a);
    if (bank >= FirstBank && bank <= LastBank)
        return (bank - FirstBank) * BankSize + Addr_Offset(a);
    return Addr_Offset(a);
}

uint32_t Addr_FromLinear(uint32_t linear) {
    const uint8_t n = static_cast<uint8_t>((linear & 0xFFFFFF) >> 15);
    if (n == 0)
        return linear & 0x7FFF;
    // Linear 0x12345 gives n 2, so bank 0x81 and offset 0xA345.
    const uint32_t bank = (n + 0x7Fu) & 0xFF;
    return bank << 16 | (BankSize + (linear & 0x7FFF));
}
