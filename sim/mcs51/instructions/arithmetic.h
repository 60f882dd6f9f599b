// Arithmetic: ADD, ADDC, SUBB with their flags, INC and DEC, MUL, DIV and DA.
#pragma once

#include "mcs51/core.h"

namespace mcs51 {

// Carries are worked out in wider unsigned arithmetic, and before A is overwritten, as `a` refers
// to the accumulator itself. OV is set when exactly one of bits 6 and 7 carries out: 0x7F + 0x01
// gives 0x80 with a carry from bit 6 only, so OV and AC are set and CY is clear.
inline void Core::add(uint8_t value, bool carryIn) {
    uint8_t &a = acc();
    const unsigned c = carryIn ? 1 : 0;
    const unsigned sum = a + value + c;
    const bool cy = sum > 0xFF;
    const bool ac = (a & 0x0Fu) + (value & 0x0Fu) + c > 0x0F;
    const bool carry6 = (a & 0x7Fu) + (value & 0x7Fu) + c > 0x7F;
    a = static_cast<uint8_t>(sum);
    // The parity bit is left alone here, since readSfr() derives it from the accumulator.
    psw() = static_cast<uint8_t>((psw() & ~(sfr::PSW_CY | sfr::PSW_AC | sfr::PSW_OV)) |
                                 (cy ? sfr::PSW_CY : 0) | (ac ? sfr::PSW_AC : 0) |
                                 (cy != carry6 ? sfr::PSW_OV : 0));
}

// The borrow-in is always taken from CY, so a program clears CY first for a plain subtraction.
// 0x80 - 0x01 gives 0x7F with a borrow into bit 7 but none out of it, which sets OV and AC and
// leaves CY clear.
inline void Core::subtractWithBorrow(uint8_t value) {
    uint8_t &a = acc();
    const unsigned c = carry() ? 1 : 0;
    // The sum is wider than a byte: 0xFF plus a borrow is 0x100, which borrows for every A.
    const bool cy = a < value + c;
    const bool ac = (a & 0x0Fu) < (value & 0x0Fu) + c;
    const bool borrow6 = (a & 0x7Fu) < (value & 0x7Fu) + c;
    a = static_cast<uint8_t>(a - value - c);
    psw() = static_cast<uint8_t>((psw() & ~(sfr::PSW_CY | sfr::PSW_AC | sfr::PSW_OV)) |
                                 (cy ? sfr::PSW_CY : 0) | (ac ? sfr::PSW_AC : 0) |
                                 (cy != borrow6 ? sfr::PSW_OV : 0));
}

inline void Core::decimalAdjust() {
    // DA only ever sets CY; it never clears it.
    unsigned value = acc();
    // After 0x49 + 0x38 the accumulator holds 0x81 with AC set; adding 6 gives 0x87, the decimal
    // sum.
    if ((psw() & sfr::PSW_AC) || (value & 0x0F) > 9)
        value += 0x06;
    // The mask keeps bit 8, so a carry out of the low-digit step counts too: 0xFA becomes 0x100,
    // then 0x160, leaving 0x60 with CY set.
    if (carry() || (value & 0x1F0) > 0x90)
        value += 0x60;
    acc() = static_cast<uint8_t>(value);
    if (value > 0xFF)
        setFlag(sfr::PSW_CY, true);
}

constexpr void Core::addArithmetic(Handlers &handlers) {
    handlers[0x04] = [](Core &c, InstructionAt in) { // INC A
        ++c.acc();
        return in.next;
    };
    handlers[0x05] = [](Core &c, InstructionAt in) { // INC direct
        const uint8_t address = c.code(in.pc + 1);
        // An address from 0x80 up goes through the SFR accessors, so the write has its side
        // effects.
        c.writeDirect(address, static_cast<uint8_t>(c.readDirect(address) + 1));
        return in.next;
    };
    setHandlers(handlers, 0x06, 2, [](Core &c, InstructionAt in) { // INC @Ri
        // The pointer indexes all 256 bytes of internal RAM, so values from 0x80 up reach the
        // upper RAM and not the SFRs.
        ++c.iram_[c.bank()[in.op & 1]];
        return in.next;
    });
    setHandlers(handlers, 0x08, 8, [](Core &c, InstructionAt in) { // INC Rn
        ++c.bank()[in.op & 7];
        return in.next;
    });
    handlers[0x14] = [](Core &c, InstructionAt in) { // DEC A
        --c.acc();
        return in.next;
    };
    handlers[0x15] = [](Core &c, InstructionAt in) { // DEC direct
        const uint8_t address = c.code(in.pc + 1);
        c.writeDirect(address, static_cast<uint8_t>(c.readDirect(address) - 1));
        return in.next;
    };
    setHandlers(handlers, 0x16, 2, [](Core &c, InstructionAt in) { // DEC @Ri
        --c.iram_[c.bank()[in.op & 1]];
        return in.next;
    });
    setHandlers(handlers, 0x18, 8, [](Core &c, InstructionAt in) { // DEC Rn
        --c.bank()[in.op & 7];
        return in.next;
    });
    // The twelve opcodes 0x24 to 0x2F have the low digits 4 to F that aluSource() decodes: 0x24 is
    // #data, 0x26 is @R0, 0x28 is R0.
    setHandlers(handlers, 0x24, 12, [](Core &c, InstructionAt in) { // ADD A,src
        c.add(c.aluSource(in), false);
        return in.next;
    });
    setHandlers(handlers, 0x34, 12, [](Core &c, InstructionAt in) { // ADDC A,src
        c.add(c.aluSource(in), c.carry());
        return in.next;
    });
    setHandlers(handlers, 0x94, 12, [](Core &c, InstructionAt in) { // SUBB A,src
        c.subtractWithBorrow(c.aluSource(in));
        return in.next;
    });
    handlers[0xA3] = [](Core &c, InstructionAt in) { // INC DPTR
        // The carry passes from DPL to DPH, 0x12FF to 0x1300, and 0xFFFF wraps to 0. No flag
        // changes.
        const uint16_t next = static_cast<uint16_t>(c.dptr() + 1);
        c.sfrRef(sfr::DPH) = static_cast<uint8_t>(next >> 8);
        c.sfrRef(sfr::DPL) = static_cast<uint8_t>(next);
        return in.next;
    };
    handlers[0x84] = [](Core &c, InstructionAt in) { // DIV AB
        uint8_t &a = c.acc();
        uint8_t &b = c.sfrRef(sfr::B);
        // A and B keep their values on a zero divisor, and the host never divides by zero.
        if (b == 0) {
            c.setFlag(sfr::PSW_OV, true); // quotient and remainder are undefined
        } else {
            // The quotient waits in a local because the remainder still needs the old A: 200 / 7
            // leaves 28 in A and 4 in B.
            const uint8_t quotient = static_cast<uint8_t>(a / b);
            b = static_cast<uint8_t>(a % b);
            a = quotient;
            c.setFlag(sfr::PSW_OV, false);
        }
        c.setFlag(sfr::PSW_CY, false);
        return in.next;
    };
    handlers[0xA4] = [](Core &c, InstructionAt in) { // MUL AB
        uint8_t &b = c.sfrRef(sfr::B);
        // The product is complete before A and B are overwritten. 200 * 3 is 0x258: A gets 0x58, B
        // gets 0x02, and OV tells that B is not zero.
        const unsigned product = c.acc() * b;
        c.acc() = static_cast<uint8_t>(product);
        b = static_cast<uint8_t>(product >> 8);
        c.setFlag(sfr::PSW_OV, product > 0xFF);
        c.setFlag(sfr::PSW_CY, false);
        return in.next;
    };
    handlers[0xD4] = [](Core &c, InstructionAt in) { // DA A
        c.decimalAdjust();
        return in.next;
    };
}

} // namespace mcs51
