// Names of the classic 8051's special function registers and their bits.
#pragma once

#include <cstdint>
#include <string>

namespace mcs51isa {

// "ACC", "P1", ...; nullptr for an address without a register of the classic 8051.
const char *Sfr_Name(uint8_t address);

// A bit address as an assembler writes it: the bit's own name where it has one ("TR0",
// "CY"), register.bit for other bits of named registers ("P1.3", "ACC.7"), address.bit
// for bits of unnamed registers ("0xc8.1"), and the bare bit address for bits of the
// internal RAM at 0x20-0x2F ("0x05").
std::string Sfr_BitName(uint8_t bitAddress);

} // namespace mcs51isa
