// Target addresses: a space tag in the top byte; code addresses carry a bank byte in bits
// 16-23, and the emulator works with linear code addresses.
#pragma once

#include <cstdint>

constexpr uint8_t Tag_Code = 0xFF;
constexpr uint8_t Tag_Xdata = 0x01;
constexpr uint8_t Tag_XdataByte = 0xFE; // external data by an 8-bit offset
constexpr uint8_t Tag_Direct = 0xF0;    // internal RAM below 0x80, SFRs from 0x80
constexpr uint8_t Tag_Idata = 0xF3;     // internal RAM 0x00-0xFF

constexpr uint32_t Addr_CodeForm = 0xFF000000u;

constexpr uint8_t Addr_Tag(uint32_t a) { return static_cast<uint8_t>(a >> 24); }
constexpr uint8_t Addr_Bank(uint32_t a) { return static_cast<uint8_t>(a >> 16); }
constexpr uint16_t Addr_Offset(uint32_t a) { return static_cast<uint16_t>(a); }
constexpr uint32_t Addr_Make(uint8_t tag, uint32_t offset) {
    return static_cast<uint32_t>(tag) << 24 | offset;
}

// Bank bytes 0x80-0x9F stand for banks 0-31, 32 KB each; anything else is unbanked.
uint32_t Addr_ToLinear(uint32_t a);
// Bank byte and offset of a linear code address, without a tag.
uint32_t Addr_FromLinear(uint32_t linear);
