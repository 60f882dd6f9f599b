// Program flow: jumps, calls and returns, the conditional jumps on A, CJNE and DJNZ, and
// the instructions that do nothing.
#pragma once

#include "mcs51/core.h"

namespace mcs51 {

namespace instructions {

// AJMP and ACALL: the top three opcode bits are address bits, the target stays in the
// 2 KB page of the next instruction.
inline uint16_t pageTarget(uint8_t op, uint16_t next, uint8_t low) {
    return static_cast<uint16_t>((next & 0xF800) | ((op & 0xE0) << 3) | low);
}

} // namespace instructions

inline uint16_t Core::call(uint16_t returnAddress, uint16_t target) {
    push(static_cast<uint8_t>(returnAddress & 0xFF));
    push(static_cast<uint8_t>(returnAddress >> 8));
    return target;
}

constexpr void Core::addProgramFlow(Handlers &handlers) {
    for (unsigned page = 0; page < 0x100; page += 0x20) {
        handlers[page + 0x01] = [](Core &c, InstructionAt in) { // AJMP
            return instructions::pageTarget(in.op, in.next, c.code(in.pc + 1));
        };
        handlers[page + 0x11] = [](Core &c, InstructionAt in) { // ACALL
            return c.call(in.next, instructions::pageTarget(in.op, in.next, c.code(in.pc + 1)));
        };
    }
    handlers[0x02] = [](Core &c, InstructionAt in) { // LJMP
        return static_cast<uint16_t>(c.code(in.pc + 1) << 8 | c.code(in.pc + 2));
    };
    handlers[0x12] = [](Core &c, InstructionAt in) { // LCALL
        return c.call(in.next, static_cast<uint16_t>(c.code(in.pc + 1) << 8 | c.code(in.pc + 2)));
    };
    handlers[0x80] = [](Core &c, InstructionAt in) { // SJMP
        return c.branch(true, in);
    };
    handlers[0x73] = [](Core &c, InstructionAt) { // JMP @A+DPTR
        return static_cast<uint16_t>(c.dptr() + c.acc());
    };
    handlers[0x22] = [](Core &c, InstructionAt) { // RET
        const uint8_t high = c.pop();
        const uint8_t low = c.pop();
        return static_cast<uint16_t>(high << 8 | low);
    };
    handlers[0x32] = [](Core &c, InstructionAt) { // RETI
        const uint8_t high = c.pop();
        const uint8_t low = c.pop();
        c.returnFromInterrupt();
        return static_cast<uint16_t>(high << 8 | low);
    };
    handlers[0x60] = [](Core &c, InstructionAt in) { // JZ
        return c.branch(c.acc() == 0, in);
    };
    handlers[0x70] = [](Core &c, InstructionAt in) { // JNZ
        return c.branch(c.acc() != 0, in);
    };
    handlers[0xB4] = [](Core &c, InstructionAt in) { // CJNE A,#data,rel
        return c.compareAndJump(c.acc(), c.code(in.pc + 1), in);
    };
    handlers[0xB5] = [](Core &c, InstructionAt in) { // CJNE A,direct,rel
        return c.compareAndJump(c.acc(), c.readDirect(c.code(in.pc + 1)), in);
    };
    setHandlers(handlers, 0xB6, 2, [](Core &c, InstructionAt in) { // CJNE @Ri,#data,rel
        return c.compareAndJump(c.iram_[c.bank()[in.op & 1]], c.code(in.pc + 1), in);
    });
    setHandlers(handlers, 0xB8, 8, [](Core &c, InstructionAt in) { // CJNE Rn,#data,rel
        return c.compareAndJump(c.bank()[in.op & 7], c.code(in.pc + 1), in);
    });
    handlers[0xD5] = [](Core &c, InstructionAt in) { // DJNZ direct,rel
        const uint8_t address = c.code(in.pc + 1);
        const uint8_t value = static_cast<uint8_t>(c.readDirect(address) - 1);
        c.writeDirect(address, value);
        return c.branch(value != 0, in);
    };
    setHandlers(handlers, 0xD8, 8, [](Core &c, InstructionAt in) { // DJNZ Rn,rel
        return c.branch(--c.bank()[in.op & 7] != 0, in);
    });
    // NOP, and the reserved opcode, which executes as a one-byte no-op.
    for (const uint8_t op : {0x00, 0xA5})
        handlers[op] = [](Core &, InstructionAt in) { return in.next; };
}

} // namespace mcs51
