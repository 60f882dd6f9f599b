// Bit instructions: CLR, SETB and CPL of C and of a bit, ANL and ORL into C, MOV between
// C and a bit, and the jumps on C or on a bit.
#pragma once

#include "mcs51/core.h"

namespace mcs51 {

namespace instructions {

// Byte address holding a bit address.
inline uint8_t bitByte(uint8_t bit) {
    return bit < 0x80 ? static_cast<uint8_t>(0x20 + (bit >> 3)) : static_cast<uint8_t>(bit & 0xF8);
}

} // namespace instructions

inline bool Core::readBit(uint8_t bit) const {
    return (readDirect(instructions::bitByte(bit)) >> (bit & 7)) & 1;
}

inline void Core::writeBit(uint8_t bit, bool value) {
    const uint8_t address = instructions::bitByte(bit);
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    const uint8_t byte = readDirect(address);
    writeDirect(address, value ? byte | mask : byte & ~mask);
}

constexpr void Core::addBoolean(Handlers &handlers) {
    handlers[0xC3] = [](Core &c, InstructionAt in) { // CLR C
        c.setFlag(sfr::PSW_CY, false);
        return in.next;
    };
    handlers[0xD3] = [](Core &c, InstructionAt in) { // SETB C
        c.setFlag(sfr::PSW_CY, true);
        return in.next;
    };
    handlers[0xB3] = [](Core &c, InstructionAt in) { // CPL C
        c.setFlag(sfr::PSW_CY, !c.carry());
        return in.next;
    };
    handlers[0xC2] = [](Core &c, InstructionAt in) { // CLR bit
        c.writeBit(c.code(in.pc + 1), false);
        return in.next;
    };
    handlers[0xD2] = [](Core &c, InstructionAt in) { // SETB bit
        c.writeBit(c.code(in.pc + 1), true);
        return in.next;
    };
    handlers[0xB2] = [](Core &c, InstructionAt in) { // CPL bit
        const uint8_t bit = c.code(in.pc + 1);
        c.writeBit(bit, !c.readBit(bit));
        return in.next;
    };
    handlers[0x72] = [](Core &c, InstructionAt in) { // ORL C,bit
        c.setFlag(sfr::PSW_CY, c.carry() || c.readBit(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0xA0] = [](Core &c, InstructionAt in) { // ORL C,/bit
        c.setFlag(sfr::PSW_CY, c.carry() || !c.readBit(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0x82] = [](Core &c, InstructionAt in) { // ANL C,bit
        c.setFlag(sfr::PSW_CY, c.carry() && c.readBit(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0xB0] = [](Core &c, InstructionAt in) { // ANL C,/bit
        c.setFlag(sfr::PSW_CY, c.carry() && !c.readBit(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0xA2] = [](Core &c, InstructionAt in) { // MOV C,bit
        c.setFlag(sfr::PSW_CY, c.readBit(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0x92] = [](Core &c, InstructionAt in) { // MOV bit,C
        c.writeBit(c.code(in.pc + 1), c.carry());
        return in.next;
    };
    handlers[0x40] = [](Core &c, InstructionAt in) { // JC rel
        return c.branch(c.carry(), in);
    };
    handlers[0x50] = [](Core &c, InstructionAt in) { // JNC rel
        return c.branch(!c.carry(), in);
    };
    handlers[0x20] = [](Core &c, InstructionAt in) { // JB bit,rel
        return c.branch(c.readBit(c.code(in.pc + 1)), in);
    };
    handlers[0x30] = [](Core &c, InstructionAt in) { // JNB bit,rel
        return c.branch(!c.readBit(c.code(in.pc + 1)), in);
    };
    handlers[0x10] = [](Core &c, InstructionAt in) { // JBC bit,rel
        const uint8_t bit = c.code(in.pc + 1);
        const bool set = c.readBit(bit);
        if (set)
            c.writeBit(bit, false);
        return c.branch(set, in);
    };
}

} // namespace mcs51
