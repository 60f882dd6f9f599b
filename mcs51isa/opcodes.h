// The MCS-51 instruction set as data: one record per opcode.
#pragma once

#include <array>
#include <cstdint>

namespace mcs51isa {

enum class OperandKind : uint8_t {
    None,
    A,
    Rn,          // R0-R7, from the opcode's low three bits
    Direct,      // internal RAM 0x00-0x7F or an SFR
    AtRi,        // @R0 or @R1, from the opcode's low bit
    Immediate,   // #data
    Immediate16, // #data16
    Addr11,      // AJMP/ACALL target within the current 2 KB page
    Addr16,
    Relative, // signed offset from the next instruction
    Bit,
    NotBit, // /bit
    C,
    Dptr,
    AtAPlusDptr,
    AtAPlusPc,
    AB,
    AtDptr,
};

struct OpcodeInfo {
    const char *Mnemonic;                // lower case; "reserved" for 0xA5
    uint8_t Length;                      // bytes, opcode included: 1-3
    uint8_t Cycles;                      // machine cycles of twelve clocks
    std::array<OperandKind, 3> Operands; // in assembler order, None after the last
};

const OpcodeInfo &Isa_Opcode(uint8_t opcode);

} // namespace mcs51isa
