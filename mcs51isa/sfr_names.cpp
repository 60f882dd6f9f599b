/*
 * Turns 8051 register and bit addresses into text from one constant table. Both public functions
 * use the same linear search; the bit lookup first works out which register holds the bit, then
 * falls back from the bit's name to register and bit number, and last to a hex address.
 */
#include "mcs51isa/sfr_names.h"

#include <array>
#include <cstdio>

namespace mcs51isa {

namespace {

struct SfrName {
    uint8_t Address;
    const char *Name;
    // An empty initializer leaves all eight entries null, so bits of that register come out as
    // register.bit.
    std::array<const char *, 8> Bits; // bit 0 first; nullptr where the bit has no name
};

constexpr SfrName Sfrs[] = {
    {0x80, "P0", {}},
    {0x81, "SP", {}},
    {0x82, "DPL", {}},
    {0x83, "DPH", {}},
    {0x87, "PCON", {}},
    {0x88, "TCON", {"IT0", "IE0", "IT1", "IE1", "TR0", "TF0", "TR1", "TF1"}},
    {0x89, "TMOD", {}},
    {0x8A, "TL0", {}},
    {0x8B, "TL1", {}},
    {0x8C, "TH0", {}},
    {0x8D, "TH1", {}},
    {0x90, "P1", {}},
    {0x98, "SCON", {"RI", "TI", "RB8", "TB8", "REN", "SM2", "SM1", "SM0"}},
    {0x99, "SBUF", {}},
    {0xA0, "P2", {}},
    {0xA8, "IE", {"EX0", "ET0", "EX1", "ET1", "ES", nullptr, nullptr, "EA"}},
    {0xB0, "P3", {}},
    {0xB8, "IP", {"PX0", "PT0", "PX1", "PT1", "PS", nullptr, nullptr, nullptr}},
    {0xD0, "PSW", {"P", "F1", "OV", "RS0", "RS1", "F0", "AC", "CY"}},
    {0xE0, "ACC", {}},
    {0xF0, "B", {}},
};

const SfrName *find(uint8_t address) {
    for (const SfrName &sfr : Sfrs)
        if (sfr.Address == address)
            return &sfr;
    return nullptr;
}

std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

} // namespace

const char *Sfr_Name(uint8_t address) {
    const SfrName *sfr = find(address);
    return sfr ? sfr->Name : nullptr;
}

std::string Sfr_BitName(uint8_t bitAddress) {
    if (bitAddress < 0x80)
        return hex(bitAddress);
    // Bits 0x80-0xFF are the bits of the SFRs whose address is a multiple of eight.
    const uint8_t sfrAddress = bitAddress & 0xF8;
    // 0x8C splits into register 0x88 and bit 4, giving TR0. 0x93 gives P1.3, since P1 names no
    // bits, and 0xC9 gives 0xc8.1, since 0xC8 is not in the table.
    const int bit = bitAddress & 0x07;
    const SfrName *sfr = find(sfrAddress);
    if (sfr && sfr->Bits[bit])
        return sfr->Bits[bit];
    return (sfr ? std::string(sfr->Name) : hex(sfrAddress)) + "." + std::to_string(bit);
}

} // namespace mcs51isa
