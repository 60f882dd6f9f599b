// Intel HEX text of a code image, as SDCC writes it and the driver reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Data records of 16 bytes from address 0, then the end record; lines end in LF.
std::string IntelHex_Text(const std::vector<uint8_t> &bytes);
