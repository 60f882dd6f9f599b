// One decoded instruction: its bytes and its operands' values.
#pragma once

#include "mcs51isa/opcodes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace mcs51isa {

struct Operand {
    OperandKind Kind = OperandKind::None;
    // Rn and @Ri: the register number. Direct: the address. Bit and /bit: the bit address.
    // Immediate: the data. Addr11, Addr16 and Relative: the absolute target.
    uint16_t Value = 0;
};

struct Instruction {
    uint16_t Address = 0;
    uint8_t Length = 1;
    std::array<uint8_t, 3> Bytes{}; // the first Length of them are the instruction's
    std::array<Operand, 3> Operands{};
    int OperandCount = 0;

    const OpcodeInfo &Info() const { return Isa_Opcode(Bytes[0]); }
    // The code address a jump, call or branch names; none for returns and JMP @A+DPTR.
    std::optional<uint16_t> Target() const;
};

// Reads one byte of code memory.
using CodeReader = std::function<uint8_t(uint16_t address)>;

// Addresses wrap at the end of the 64 KB code space, as the program counter does.
Instruction Isa_Decode(uint16_t address, const CodeReader &readCode);

} // namespace mcs51isa
