// Logic on bytes: ANL, ORL and XRL to A or to a direct byte, CLR and CPL of A, the
// rotates and SWAP.
#pragma once

#include "mcs51/core.h"

namespace mcs51 {

namespace instructions {

struct And {
    static uint8_t apply(uint8_t left, uint8_t right) { return left & right; }
};
struct Or {
    static uint8_t apply(uint8_t left, uint8_t right) { return left | right; }
};
struct ExclusiveOr {
    static uint8_t apply(uint8_t left, uint8_t right) { return left ^ right; }
};

} // namespace instructions

// One row each: op direct,A at +2, op direct,#data at +3, op A,src from +4 on.
template <typename Operation> constexpr void Core::setLogicRow(Handlers &handlers, unsigned row) {
    handlers[row + 2] = [](Core &c, InstructionAt in) {
        const uint8_t address = c.code(in.pc + 1);
        c.writeDirect(address, Operation::apply(c.readDirect(address), c.acc()));
        return in.next;
    };
    handlers[row + 3] = [](Core &c, InstructionAt in) {
        const uint8_t address = c.code(in.pc + 1);
        c.writeDirect(address, Operation::apply(c.readDirect(address), c.code(in.pc + 2)));
        return in.next;
    };
    setHandlers(handlers, row + 4, 12, [](Core &c, InstructionAt in) {
        c.acc() = Operation::apply(c.acc(), c.aluSource(in));
        return in.next;
    });
}

constexpr void Core::addLogic(Handlers &handlers) {
    setLogicRow<instructions::Or>(handlers, 0x40);
    setLogicRow<instructions::And>(handlers, 0x50);
    setLogicRow<instructions::ExclusiveOr>(handlers, 0x60);
    handlers[0xE4] = [](Core &c, InstructionAt in) { // CLR A
        c.acc() = 0;
        return in.next;
    };
    handlers[0xF4] = [](Core &c, InstructionAt in) { // CPL A
        c.acc() = static_cast<uint8_t>(~c.acc());
        return in.next;
    };
    handlers[0x03] = [](Core &c, InstructionAt in) { // RR A
        uint8_t &a = c.acc();
        a = static_cast<uint8_t>(a >> 1 | a << 7);
        return in.next;
    };
    handlers[0x13] = [](Core &c, InstructionAt in) { // RRC A
        uint8_t &a = c.acc();
        const bool out = a & 0x01;
        a = static_cast<uint8_t>(a >> 1 | (c.carry() ? 0x80 : 0));
        c.setFlag(sfr::PSW_CY, out);
        return in.next;
    };
    handlers[0x23] = [](Core &c, InstructionAt in) { // RL A
        uint8_t &a = c.acc();
        a = static_cast<uint8_t>(a << 1 | a >> 7);
        return in.next;
    };
    handlers[0x33] = [](Core &c, InstructionAt in) { // RLC A
        uint8_t &a = c.acc();
        const bool out = a & 0x80;
        a = static_cast<uint8_t>(a << 1 | (c.carry() ? 0x01 : 0));
        c.setFlag(sfr::PSW_CY, out);
        return in.next;
    };
    handlers[0xC4] = [](Core &c, InstructionAt in) { // SWAP A
        uint8_t &a = c.acc();
        a = static_cast<uint8_t>(a << 4 | a >> 4);
        return in.next;
    };
}

} // namespace mcs51
