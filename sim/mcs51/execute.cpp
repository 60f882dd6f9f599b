// The instruction set: one switch over the opcode, with the operand forms that share
// a column (#data, direct, @Ri, Rn) decoded by a helper.
#include "mcs51/core.h"

#include "mcs51/sfr.h"

#include <utility>

namespace mcs51 {

namespace {

constexpr std::array<uint8_t, 256> makeCycleTable() {
    std::array<uint8_t, 256> cycles{};
    cycles.fill(1);
    for (unsigned op = 0x01; op < 0x100; op += 0x10)
        cycles[op] = 2; // AJMP, ACALL
    for (const unsigned op :
         {0x02, 0x12, 0x22, 0x32, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
          0x43, 0x53, 0x63, 0x72, 0x82, 0xA0, 0xB0, 0x92, 0x73, 0x75, 0x83, 0x93,
          0x85, 0x90, 0xA3, 0xC0, 0xD0, 0xD5, 0xE0, 0xE2, 0xE3, 0xF0, 0xF2, 0xF3})
        cycles[op] = 2;
    for (unsigned op = 0x86; op <= 0x8F; ++op)
        cycles[op] = 2; // MOV direct,@Ri / Rn
    for (unsigned op = 0xA6; op <= 0xAF; ++op)
        cycles[op] = 2; // MOV @Ri / Rn,direct
    for (unsigned op = 0xB4; op <= 0xBF; ++op)
        cycles[op] = 2; // CJNE
    for (unsigned op = 0xD8; op <= 0xDF; ++op)
        cycles[op] = 2; // DJNZ Rn
    cycles[0x84] = 4;   // DIV
    cycles[0xA4] = 4;   // MUL
    return cycles;
}

constexpr std::array<uint8_t, 256> kCycles = makeCycleTable();

// Byte address holding a bit address.
uint8_t bitByte(uint8_t bit) {
    return bit < 0x80 ? static_cast<uint8_t>(0x20 + (bit >> 3)) : static_cast<uint8_t>(bit & 0xF8);
}

} // namespace

// Opcode families as case labels, used as `case RN_FORMS(0x08):`.
// clang-format off
#define RI_FORMS(base) (base): case (base) + 1
#define RN_FORMS(base) (base): case (base) + 1: case (base) + 2: case (base) + 3: \
    case (base) + 4: case (base) + 5: case (base) + 6: case (base) + 7
// The arithmetic and logic rows: A op #data, direct, @R0, @R1, R0..R7.
#define ALU_FORMS(row) (row) + 4: case (row) + 5: case RI_FORMS((row) + 6): \
    case RN_FORMS((row) + 8)
// AJMP and ACALL: the top three opcode bits are address bits.
#define PAGE_FORMS(low) 0x00 + (low): case 0x20 + (low): case 0x40 + (low): \
    case 0x60 + (low): case 0x80 + (low): case 0xA0 + (low): case 0xC0 + (low): \
    case 0xE0 + (low)
// clang-format on

bool Core::readBit(uint8_t bit) const { return (readDirect(bitByte(bit)) >> (bit & 7)) & 1; }

void Core::writeBit(uint8_t bit, bool value) {
    const uint8_t address = bitByte(bit);
    const uint8_t mask = static_cast<uint8_t>(1u << (bit & 7));
    const uint8_t byte = readDirect(address);
    writeDirect(address, value ? byte | mask : byte & ~mask);
}

uint8_t Core::aluOperand(uint8_t op, uint16_t &pc) {
    switch (op & 0x0F) {
    case 0x4: {
        const uint8_t value = code(pc + 1);
        pc += 2;
        return value;
    }
    case 0x5: {
        const uint8_t value = readDirect(code(pc + 1));
        pc += 2;
        return value;
    }
    case 0x6:
    case 0x7:
        pc += 1;
        return iram_[bank()[op & 1]];
    default:
        pc += 1;
        return bank()[op & 7];
    }
}

void Core::push(uint8_t value) {
    uint8_t &sp = sfrRef(sfr::SP);
    ++sp;
    iram_[sp] = value;
}

uint8_t Core::pop() {
    uint8_t &sp = sfrRef(sfr::SP);
    const uint8_t value = iram_[sp];
    --sp;
    return value;
}

void Core::add(uint8_t value, bool carryIn) {
    uint8_t &a = acc();
    const unsigned c = carryIn ? 1 : 0;
    const unsigned sum = a + value + c;
    const bool cy = sum > 0xFF;
    const bool ac = (a & 0x0Fu) + (value & 0x0Fu) + c > 0x0F;
    const bool carry6 = (a & 0x7Fu) + (value & 0x7Fu) + c > 0x7F;
    a = static_cast<uint8_t>(sum);
    psw() = static_cast<uint8_t>((psw() & ~(sfr::PSW_CY | sfr::PSW_AC | sfr::PSW_OV)) |
                                 (cy ? sfr::PSW_CY : 0) | (ac ? sfr::PSW_AC : 0) |
                                 (cy != carry6 ? sfr::PSW_OV : 0));
}

void Core::subtractWithBorrow(uint8_t value) {
    uint8_t &a = acc();
    const unsigned c = carry() ? 1 : 0;
    const bool cy = a < value + c;
    const bool ac = (a & 0x0Fu) < (value & 0x0Fu) + c;
    const bool borrow6 = (a & 0x7Fu) < (value & 0x7Fu) + c;
    a = static_cast<uint8_t>(a - value - c);
    psw() = static_cast<uint8_t>((psw() & ~(sfr::PSW_CY | sfr::PSW_AC | sfr::PSW_OV)) |
                                 (cy ? sfr::PSW_CY : 0) | (ac ? sfr::PSW_AC : 0) |
                                 (cy != borrow6 ? sfr::PSW_OV : 0));
}

void Core::decimalAdjust() {
    // DA only ever sets CY; it never clears it.
    unsigned value = acc();
    if ((psw() & sfr::PSW_AC) || (value & 0x0F) > 9)
        value += 0x06;
    if (carry() || (value & 0x1F0) > 0x90)
        value += 0x60;
    acc() = static_cast<uint8_t>(value);
    if (value > 0xFF)
        setFlag(sfr::PSW_CY, true);
}

unsigned Core::execute() {
    uint16_t pc = pc_;
    const uint8_t op = code(pc);
    uint8_t *const r = bank();
    uint8_t &a = acc();
    uint8_t &b = sfrRef(sfr::B);
    const auto dptr = [this] {
        return static_cast<uint16_t>(sfrRaw(sfr::DPH) << 8 | sfrRaw(sfr::DPL));
    };
    const auto branch = [&](bool taken, unsigned length) {
        const uint16_t next = static_cast<uint16_t>(pc + length);
        pc = taken ? relative(next, code(pc + length - 1)) : next;
    };
    const auto compareAndJump = [&](uint8_t left, uint8_t right) {
        setFlag(sfr::PSW_CY, left < right);
        branch(left != right, 3);
    };

    switch (op) {
    case 0x00: // NOP
        pc += 1;
        break;
    case PAGE_FORMS(0x01): { // AJMP: the target stays in the 2 KB page of the next instruction
        const uint16_t next = static_cast<uint16_t>(pc + 2);
        pc = static_cast<uint16_t>((next & 0xF800) | ((op & 0xE0) << 3) | code(pc + 1));
        break;
    }
    case PAGE_FORMS(0x11): { // ACALL
        const uint16_t next = static_cast<uint16_t>(pc + 2);
        push(static_cast<uint8_t>(next & 0xFF));
        push(static_cast<uint8_t>(next >> 8));
        pc = static_cast<uint16_t>((next & 0xF800) | ((op & 0xE0) << 3) | code(pc + 1));
        break;
    }
    case 0x02: // LJMP
        pc = static_cast<uint16_t>(code(pc + 1) << 8 | code(pc + 2));
        break;
    case 0x12: { // LCALL
        const uint16_t next = static_cast<uint16_t>(pc + 3);
        push(static_cast<uint8_t>(next & 0xFF));
        push(static_cast<uint8_t>(next >> 8));
        pc = static_cast<uint16_t>(code(pc + 1) << 8 | code(pc + 2));
        break;
    }
    case 0x22:   // RET
    case 0x32: { // RETI
        const uint8_t high = pop();
        const uint8_t low = pop();
        pc = static_cast<uint16_t>(high << 8 | low);
        if (op == 0x32)
            returnFromInterrupt();
        break;
    }
    case 0x03: // RR A
        a = static_cast<uint8_t>(a >> 1 | a << 7);
        pc += 1;
        break;
    case 0x13: { // RRC A
        const bool out = a & 0x01;
        a = static_cast<uint8_t>(a >> 1 | (carry() ? 0x80 : 0));
        setFlag(sfr::PSW_CY, out);
        pc += 1;
        break;
    }
    case 0x23: // RL A
        a = static_cast<uint8_t>(a << 1 | a >> 7);
        pc += 1;
        break;
    case 0x33: { // RLC A
        const bool out = a & 0x80;
        a = static_cast<uint8_t>(a << 1 | (carry() ? 0x01 : 0));
        setFlag(sfr::PSW_CY, out);
        pc += 1;
        break;
    }
    case 0x04: // INC A
        ++a;
        pc += 1;
        break;
    case 0x05: { // INC direct
        const uint8_t address = code(pc + 1);
        writeDirect(address, static_cast<uint8_t>(readDirect(address) + 1));
        pc += 2;
        break;
    }
    case RI_FORMS(0x06):
        ++iram_[r[op & 1]];
        pc += 1;
        break;
    case RN_FORMS(0x08):
        ++r[op & 7];
        pc += 1;
        break;
    case 0x14: // DEC A
        --a;
        pc += 1;
        break;
    case 0x15: { // DEC direct
        const uint8_t address = code(pc + 1);
        writeDirect(address, static_cast<uint8_t>(readDirect(address) - 1));
        pc += 2;
        break;
    }
    case RI_FORMS(0x16):
        --iram_[r[op & 1]];
        pc += 1;
        break;
    case RN_FORMS(0x18):
        --r[op & 7];
        pc += 1;
        break;
    case 0x10: { // JBC bit,rel
        const uint8_t bit = code(pc + 1);
        const bool set = readBit(bit);
        if (set)
            writeBit(bit, false);
        branch(set, 3);
        break;
    }
    case 0x20: // JB bit,rel
        branch(readBit(code(pc + 1)), 3);
        break;
    case 0x30: // JNB bit,rel
        branch(!readBit(code(pc + 1)), 3);
        break;
    case ALU_FORMS(0x20): // ADD
        add(aluOperand(op, pc), false);
        break;
    case ALU_FORMS(0x30): // ADDC
        add(aluOperand(op, pc), carry());
        break;
    case 0x40: // JC
        branch(carry(), 2);
        break;
    case 0x50: // JNC
        branch(!carry(), 2);
        break;
    case 0x60: // JZ
        branch(a == 0, 2);
        break;
    case 0x70: // JNZ
        branch(a != 0, 2);
        break;
    case 0x42: { // ORL direct,A
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) | a);
        pc += 2;
        break;
    }
    case 0x43: { // ORL direct,#data
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) | code(pc + 2));
        pc += 3;
        break;
    }
    case ALU_FORMS(0x40): // ORL A,src
        a |= aluOperand(op, pc);
        break;
    case 0x52: { // ANL direct,A
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) & a);
        pc += 2;
        break;
    }
    case 0x53: { // ANL direct,#data
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) & code(pc + 2));
        pc += 3;
        break;
    }
    case ALU_FORMS(0x50): // ANL A,src
        a &= aluOperand(op, pc);
        break;
    case 0x62: { // XRL direct,A
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) ^ a);
        pc += 2;
        break;
    }
    case 0x63: { // XRL direct,#data
        const uint8_t address = code(pc + 1);
        writeDirect(address, readDirect(address) ^ code(pc + 2));
        pc += 3;
        break;
    }
    case ALU_FORMS(0x60): // XRL A,src
        a ^= aluOperand(op, pc);
        break;
    case 0x72: // ORL C,bit
        setFlag(sfr::PSW_CY, carry() || readBit(code(pc + 1)));
        pc += 2;
        break;
    case 0xA0: // ORL C,/bit
        setFlag(sfr::PSW_CY, carry() || !readBit(code(pc + 1)));
        pc += 2;
        break;
    case 0x82: // ANL C,bit
        setFlag(sfr::PSW_CY, carry() && readBit(code(pc + 1)));
        pc += 2;
        break;
    case 0xB0: // ANL C,/bit
        setFlag(sfr::PSW_CY, carry() && !readBit(code(pc + 1)));
        pc += 2;
        break;
    case 0x73: // JMP @A+DPTR
        pc = static_cast<uint16_t>(dptr() + a);
        break;
    case 0x74: // MOV A,#data
        a = code(pc + 1);
        pc += 2;
        break;
    case 0x75: // MOV direct,#data
        writeDirect(code(pc + 1), code(pc + 2));
        pc += 3;
        break;
    case RI_FORMS(0x76):
        iram_[r[op & 1]] = code(pc + 1);
        pc += 2;
        break;
    case RN_FORMS(0x78):
        r[op & 7] = code(pc + 1);
        pc += 2;
        break;
    case 0x80: // SJMP
        branch(true, 2);
        break;
    case 0x83: { // MOVC A,@A+PC
        const uint16_t next = static_cast<uint16_t>(pc + 1);
        a = code(static_cast<uint16_t>(next + a));
        pc = next;
        break;
    }
    case 0x93: // MOVC A,@A+DPTR
        a = code(static_cast<uint16_t>(dptr() + a));
        pc += 1;
        break;
    case 0x84: // DIV AB
        if (b == 0) {
            setFlag(sfr::PSW_OV, true); // quotient and remainder are undefined
        } else {
            const uint8_t quotient = static_cast<uint8_t>(a / b);
            b = static_cast<uint8_t>(a % b);
            a = quotient;
            setFlag(sfr::PSW_OV, false);
        }
        setFlag(sfr::PSW_CY, false);
        pc += 1;
        break;
    case 0xA4: { // MUL AB
        const unsigned product = a * b;
        a = static_cast<uint8_t>(product);
        b = static_cast<uint8_t>(product >> 8);
        setFlag(sfr::PSW_OV, product > 0xFF);
        setFlag(sfr::PSW_CY, false);
        pc += 1;
        break;
    }
    case 0x85: // MOV direct,direct: source first, destination second
        writeDirect(code(pc + 2), readDirect(code(pc + 1)));
        pc += 3;
        break;
    case RI_FORMS(0x86):
        writeDirect(code(pc + 1), iram_[r[op & 1]]);
        pc += 2;
        break;
    case RN_FORMS(0x88):
        writeDirect(code(pc + 1), r[op & 7]);
        pc += 2;
        break;
    case 0x90: // MOV DPTR,#data16
        sfrRef(sfr::DPH) = code(pc + 1);
        sfrRef(sfr::DPL) = code(pc + 2);
        pc += 3;
        break;
    case 0x92: // MOV bit,C
        writeBit(code(pc + 1), carry());
        pc += 2;
        break;
    case ALU_FORMS(0x90): // SUBB
        subtractWithBorrow(aluOperand(op, pc));
        break;
    case 0xA2: // MOV C,bit
        setFlag(sfr::PSW_CY, readBit(code(pc + 1)));
        pc += 2;
        break;
    case 0xA3: { // INC DPTR
        const uint16_t next = static_cast<uint16_t>(dptr() + 1);
        sfrRef(sfr::DPH) = static_cast<uint8_t>(next >> 8);
        sfrRef(sfr::DPL) = static_cast<uint8_t>(next);
        pc += 1;
        break;
    }
    case 0xA5: // reserved opcode: executes as a one-byte no-op
        pc += 1;
        break;
    case RI_FORMS(0xA6):
        iram_[r[op & 1]] = readDirect(code(pc + 1));
        pc += 2;
        break;
    case RN_FORMS(0xA8):
        r[op & 7] = readDirect(code(pc + 1));
        pc += 2;
        break;
    case 0xB2: { // CPL bit
        const uint8_t bit = code(pc + 1);
        writeBit(bit, !readBit(bit));
        pc += 2;
        break;
    }
    case 0xB3: // CPL C
        setFlag(sfr::PSW_CY, !carry());
        pc += 1;
        break;
    case 0xB4: // CJNE A,#data,rel
        compareAndJump(a, code(pc + 1));
        break;
    case 0xB5: // CJNE A,direct,rel
        compareAndJump(a, readDirect(code(pc + 1)));
        break;
    case RI_FORMS(0xB6):
        compareAndJump(iram_[r[op & 1]], code(pc + 1));
        break;
    case RN_FORMS(0xB8):
        compareAndJump(r[op & 7], code(pc + 1));
        break;
    case 0xC0: // PUSH direct
        push(readDirect(code(pc + 1)));
        pc += 2;
        break;
    case 0xD0: { // POP direct
        const uint8_t value = pop();
        writeDirect(code(pc + 1), value);
        pc += 2;
        break;
    }
    case 0xC2: // CLR bit
        writeBit(code(pc + 1), false);
        pc += 2;
        break;
    case 0xC3: // CLR C
        setFlag(sfr::PSW_CY, false);
        pc += 1;
        break;
    case 0xD2: // SETB bit
        writeBit(code(pc + 1), true);
        pc += 2;
        break;
    case 0xD3: // SETB C
        setFlag(sfr::PSW_CY, true);
        pc += 1;
        break;
    case 0xC4: // SWAP A
        a = static_cast<uint8_t>(a << 4 | a >> 4);
        pc += 1;
        break;
    case 0xC5: { // XCH A,direct
        const uint8_t address = code(pc + 1);
        const uint8_t value = readDirect(address);
        writeDirect(address, a);
        a = value;
        pc += 2;
        break;
    }
    case RI_FORMS(0xC6):
        std::swap(a, iram_[r[op & 1]]);
        pc += 1;
        break;
    case RN_FORMS(0xC8):
        std::swap(a, r[op & 7]);
        pc += 1;
        break;
    case 0xD4: // DA A
        decimalAdjust();
        pc += 1;
        break;
    case 0xD5: { // DJNZ direct,rel
        const uint8_t address = code(pc + 1);
        const uint8_t value = static_cast<uint8_t>(readDirect(address) - 1);
        writeDirect(address, value);
        branch(value != 0, 3);
        break;
    }
    case RI_FORMS(0xD6): { // XCHD A,@Ri
        uint8_t &memory = iram_[r[op & 1]];
        const uint8_t low = memory & 0x0F;
        memory = static_cast<uint8_t>((memory & 0xF0) | (a & 0x0F));
        a = static_cast<uint8_t>((a & 0xF0) | low);
        pc += 1;
        break;
    }
    case RN_FORMS(0xD8):
        branch(--r[op & 7] != 0, 2);
        break;
    case 0xE0: // MOVX A,@DPTR
        a = xram_[dptr()];
        pc += 1;
        break;
    case RI_FORMS(0xE2): // MOVX A,@Ri: the QB73K302 reaches external data 00h-FFh this way
        a = xram_[r[op & 1]];
        pc += 1;
        break;
    case 0xE4: // CLR A
        a = 0;
        pc += 1;
        break;
    case 0xE5: // MOV A,direct
        a = readDirect(code(pc + 1));
        pc += 2;
        break;
    case RI_FORMS(0xE6):
        a = iram_[r[op & 1]];
        pc += 1;
        break;
    case RN_FORMS(0xE8):
        a = r[op & 7];
        pc += 1;
        break;
    case 0xF0: // MOVX @DPTR,A
        xram_[dptr()] = a;
        pc += 1;
        break;
    case RI_FORMS(0xF2):
        xram_[r[op & 1]] = a;
        pc += 1;
        break;
    case 0xF4: // CPL A
        a = static_cast<uint8_t>(~a);
        pc += 1;
        break;
    case 0xF5: // MOV direct,A
        writeDirect(code(pc + 1), a);
        pc += 2;
        break;
    case RI_FORMS(0xF6):
        iram_[r[op & 1]] = a;
        pc += 1;
        break;
    case RN_FORMS(0xF8):
        r[op & 7] = a;
        pc += 1;
        break;
    }
    pc_ = pc;
    return kCycles[op];
}

unsigned Core::step() {
    if (poweredDown_)
        return 0;
    if (idle_) {
        passCycles(1);
        return 1;
    }
    const unsigned cycles = execute();
    ++instructions_;
    passCycles(cycles);
    return cycles;
}

RunResult Core::run(const RunLimits &limits) {
    const uint64_t cycleEnd = limits.maxCycles > std::numeric_limits<uint64_t>::max() - cycles_
                                  ? std::numeric_limits<uint64_t>::max()
                                  : cycles_ + limits.maxCycles;
    const uint8_t *const breakpoints = limits.breakpoints;
    const bool stopAtSelfJump = limits.stopAtSelfJump;
    uint64_t steps = 0;
    while (true) {
        if (steps >= limits.maxSteps || cycles_ >= cycleEnd)
            return {StopReason::Limit, steps};
        if (poweredDown_)
            return {StopReason::PowerDown, steps};
        if (!idle_) {
            if (breakpoints && breakpoints[pc_])
                return {StopReason::Breakpoint, steps};
            if (stopAtSelfJump && code_[pc_] == 0x80 && code(pc_ + 1) == 0xFE)
                return {StopReason::SelfJump, steps};
        }
        step();
        ++steps;
        if (interruptHold_)
            interruptHold_ = false;
        else if (sfrRaw(sfr::IE) & sfr::IE_EA)
            serviceInterrupt();
    }
}

} // namespace mcs51
