// Numbers and target addresses as qbhost's commands take them.
#pragma once

#include <cstdint>
#include <string>

// Decimal, or hexadecimal after 0x; the whole text must be the number, within low..high.
bool Argument_Number(const std::string &text, int64_t low, int64_t high, int64_t *value);

// A memory space as the debugger host names it by its prefix.
struct MemorySpace {
    char Prefix;   // C, X, D or I
    uint32_t Tag;  // the address tag in the top byte
    uint32_t Size; // offsets 0..Size-1
    int Digits;    // hex digits of an offset in listings
};

struct TargetAddress {
    const MemorySpace *Space;
    uint32_t Offset;

    uint32_t Tagged() const { return Space->Tag << 24 | Offset; }
};

extern const MemorySpace Space_Code, Space_Xdata, Space_Direct, Space_Idata;

// "X:0x0100": a space prefix (C:, X:, D:, I:, either case) and an offset inside the space.
bool Argument_MemoryAddress(const std::string &text, TargetAddress *address, std::string *error);
// A code address, with or without its C: prefix.
bool Argument_CodeAddress(const std::string &text, TargetAddress *address, std::string *error);
// "X:0x0100", as listings show an address.
std::string Address_Text(const TargetAddress &address);
