// Data transfer: MOV in all its forms, MOVC, MOVX, PUSH, POP, XCH and XCHD.
#pragma once

#include "mcs51/core.h"

#include <utility>

namespace mcs51 {

// Fills the table slots for the moves between A, registers, internal RAM and direct addresses,
// then has the two helpers below add the rest. A handler finds its operands in the code bytes
// after in.pc and returns the address to run next. The three groups fill different opcodes, so
// their order does not matter.
constexpr void Core::addDataTransfer(Handlers &handlers) {
    handlers[0x74] = [](Core &c, InstructionAt in) { // MOV A,#data
        c.acc() = c.code(in.pc + 1);
        return in.next;
    };
    handlers[0x75] = [](Core &c, InstructionAt in) { // MOV direct,#data
        c.writeDirect(c.code(in.pc + 1), c.code(in.pc + 2));
        return in.next;
    };
    // One handler serves 0x76 and 0x77: the opcode's low bit picks R0 or R1 of the current bank.
    // With R1 = 0x30, opcode 0x77 writes iram_[0x30]. Indirect access uses iram_ itself instead of
    // writeDirect, because on the 8051 only direct addresses from 0x80 up name special function
    // registers.
    setHandlers(handlers, 0x76, 2, [](Core &c, InstructionAt in) { // MOV @Ri,#data
        c.iram_[c.bank()[in.op & 1]] = c.code(in.pc + 1);
        return in.next;
    });
    // The eight opcodes start at a multiple of 8, so op & 7 is the register number: 0x7B loads R3.
    setHandlers(handlers, 0x78, 8, [](Core &c, InstructionAt in) { // MOV Rn,#data
        c.bank()[in.op & 7] = c.code(in.pc + 1);
        return in.next;
    });
    // The code bytes 85 30 40 copy direct address 0x30 to 0x40, the reverse of the operand order
    // in assembly source.
    handlers[0x85] = [](Core &c, InstructionAt in) { // MOV direct,direct: source byte first
        c.writeDirect(c.code(in.pc + 2), c.readDirect(c.code(in.pc + 1)));
        return in.next;
    };
    setHandlers(handlers, 0x86, 2, [](Core &c, InstructionAt in) { // MOV direct,@Ri
        c.writeDirect(c.code(in.pc + 1), c.iram_[c.bank()[in.op & 1]]);
        return in.next;
    });
    setHandlers(handlers, 0x88, 8, [](Core &c, InstructionAt in) { // MOV direct,Rn
        c.writeDirect(c.code(in.pc + 1), c.bank()[in.op & 7]);
        return in.next;
    });
    // The high byte comes first in code: 90 12 34 leaves DPH = 0x12 and DPL = 0x34.
    handlers[0x90] = [](Core &c, InstructionAt in) { // MOV DPTR,#data16
        c.sfrRef(sfr::DPH) = c.code(in.pc + 1);
        c.sfrRef(sfr::DPL) = c.code(in.pc + 2);
        return in.next;
    };
    setHandlers(handlers, 0xA6, 2, [](Core &c, InstructionAt in) { // MOV @Ri,direct
        c.iram_[c.bank()[in.op & 1]] = c.readDirect(c.code(in.pc + 1));
        return in.next;
    });
    setHandlers(handlers, 0xA8, 8, [](Core &c, InstructionAt in) { // MOV Rn,direct
        c.bank()[in.op & 7] = c.readDirect(c.code(in.pc + 1));
        return in.next;
    });
    handlers[0xE5] = [](Core &c, InstructionAt in) { // MOV A,direct
        c.acc() = c.readDirect(c.code(in.pc + 1));
        return in.next;
    };
    setHandlers(handlers, 0xE6, 2, [](Core &c, InstructionAt in) { // MOV A,@Ri
        c.acc() = c.iram_[c.bank()[in.op & 1]];
        return in.next;
    });
    setHandlers(handlers, 0xE8, 8, [](Core &c, InstructionAt in) { // MOV A,Rn
        c.acc() = c.bank()[in.op & 7];
        return in.next;
    });
    handlers[0xF5] = [](Core &c, InstructionAt in) { // MOV direct,A
        c.writeDirect(c.code(in.pc + 1), c.acc());
        return in.next;
    };
    setHandlers(handlers, 0xF6, 2, [](Core &c, InstructionAt in) { // MOV @Ri,A
        c.iram_[c.bank()[in.op & 1]] = c.acc();
        return in.next;
    });
    setHandlers(handlers, 0xF8, 8, [](Core &c, InstructionAt in) { // MOV Rn,A
        c.bank()[in.op & 7] = c.acc();
        return in.next;
    });
    addCodeAndExternalMoves(handlers);
    addStackAndExchanges(handlers);
}

constexpr void Core::addCodeAndExternalMoves(Handlers &handlers) {
    // The base is the address after this one-byte instruction, not its own: at 0x0100 with A = 5
    // it reads code address 0x0106. The cast wraps the sum at 64 KB.
    handlers[0x83] = [](Core &c, InstructionAt in) { // MOVC A,@A+PC
        c.acc() = c.code(static_cast<uint16_t>(in.next + c.acc()));
        return in.next;
    };
    handlers[0x93] = [](Core &c, InstructionAt in) { // MOVC A,@A+DPTR
        c.acc() = c.code(static_cast<uint16_t>(c.dptr() + c.acc()));
        return in.next;
    };
    handlers[0xE0] = [](Core &c, InstructionAt in) { // MOVX A,@DPTR
        c.acc() = c.xram_[c.dptr()];
        return in.next;
    };
    // MOVX A,@Ri: the QB73K302 reaches external data 00h-FFh this way.
    setHandlers(handlers, 0xE2, 2, [](Core &c, InstructionAt in) {
        c.acc() = c.xram_[c.bank()[in.op & 1]];
        return in.next;
    });
    handlers[0xF0] = [](Core &c, InstructionAt in) { // MOVX @DPTR,A
        c.xram_[c.dptr()] = c.acc();
        return in.next;
    };
    // The register alone gives the address, as in the read above, so P2 has no influence on it.
    setHandlers(handlers, 0xF2, 2, [](Core &c, InstructionAt in) { // MOVX @Ri,A
        c.xram_[c.bank()[in.op & 1]] = c.acc();
        return in.next;
    });
}

constexpr void Core::addStackAndExchanges(Handlers &handlers) {
    handlers[0xC0] = [](Core &c, InstructionAt in) { // PUSH direct
        c.push(c.readDirect(c.code(in.pc + 1)));
        return in.next;
    };
    handlers[0xD0] = [](Core &c, InstructionAt in) { // POP direct
        // The pop comes before the write so that POP into SP leaves the popped value there, not
        // one the pop has adjusted.
        const uint8_t value = c.pop();
        c.writeDirect(c.code(in.pc + 1), value);
        return in.next;
    };
    handlers[0xC5] = [](Core &c, InstructionAt in) { // XCH A,direct
        const uint8_t address = c.code(in.pc + 1);
        // The old byte is kept before A overwrites it. Direct operands go through readDirect and
        // writeDirect, so std::swap on a reference, as used for the two forms below, does not fit
        // here.
        const uint8_t value = c.readDirect(address);
        c.writeDirect(address, c.acc());
        c.acc() = value;
        return in.next;
    };
    setHandlers(handlers, 0xC6, 2, [](Core &c, InstructionAt in) { // XCH A,@Ri
        std::swap(c.acc(), c.iram_[c.bank()[in.op & 1]]);
        return in.next;
    });
    setHandlers(handlers, 0xC8, 8, [](Core &c, InstructionAt in) { // XCH A,Rn
        std::swap(c.acc(), c.bank()[in.op & 7]);
        return in.next;
    });
    setHandlers(handlers, 0xD6, 2, [](Core &c, InstructionAt in) { // XCHD A,@Ri
        uint8_t &a = c.acc();
        uint8_t &memory = c.iram_[c.bank()[in.op & 1]];
        // Only the low nibbles trade places, and the memory nibble must be saved before memory
        // changes. A = 0x36 and memory = 0x75 become A = 0x35 and memory = 0x76.
        const uint8_t low = memory & 0x0F;
        memory = static_cast<uint8_t>((memory & 0xF0) | (a & 0x0F));
        a = static_cast<uint8_t>((a & 0xF0) | low);
        return in.next;
    });
}

} // namespace mcs51
