// Fetch and dispatch: one handler per opcode, set by the instruction groups in
// instructions/, with each opcode's length and machine cycles from the instruction set's
// table.
#include "mcs51/core.h"

#include "mcs51/instructions/arithmetic.h"
#include "mcs51/instructions/boolean.h"
#include "mcs51/instructions/data_transfer.h"
#include "mcs51/instructions/logic.h"
#include "mcs51/instructions/program_flow.h"
#include "mcs51isa/opcodes.h"

namespace mcs51 {

const std::array<Core::Opcode, 256> &Core::opcodeTable() {
    static const std::array<Opcode, 256> table = [] {
        std::array<Opcode, 256> opcodes{};
        for (unsigned op = 0; op < opcodes.size(); ++op) {
            const mcs51isa::OpcodeInfo &info = mcs51isa::Isa_Opcode(static_cast<uint8_t>(op));
            opcodes[op] = {info.Length, info.Cycles};
        }
        return opcodes;
    }();
    return table;
}

constexpr Core::Handlers Core::makeHandlers() {
    Handlers handlers{};
    addArithmetic(handlers);
    addLogic(handlers);
    addDataTransfer(handlers);
    addBoolean(handlers);
    addProgramFlow(handlers);
    return handlers;
}

// A case per opcode, each calling a handler known at compile time: the compiler inlines
// them all behind one jump table. Each case looks its own length up, by an index known
// at compile time: the next address then waits for no load that waits for the opcode.
// clang-format off
#define QB_OPCODE(op) case (op): \
    return handlers[(op)](*this, {pc, static_cast<uint16_t>(pc + opcodes_[(op)].length), (op)});
#define QB_OPCODES_4(op) QB_OPCODE(op) QB_OPCODE((op) + 1) QB_OPCODE((op) + 2) QB_OPCODE((op) + 3)
#define QB_OPCODES_16(op) QB_OPCODES_4(op) QB_OPCODES_4((op) + 4) QB_OPCODES_4((op) + 8) \
    QB_OPCODES_4((op) + 12)
#define QB_OPCODES_64(op) QB_OPCODES_16(op) QB_OPCODES_16((op) + 16) QB_OPCODES_16((op) + 32) \
    QB_OPCODES_16((op) + 48)
// clang-format on

uint16_t Core::dispatch(uint8_t op, uint16_t pc) {
    static constexpr Handlers handlers = makeHandlers();
    switch (op) {
        QB_OPCODES_64(0x00)
        QB_OPCODES_64(0x40)
        QB_OPCODES_64(0x80)
        QB_OPCODES_64(0xC0)
    }
    return pc; // unreachable: the cases cover every byte
}

#undef QB_OPCODES_64
#undef QB_OPCODES_16
#undef QB_OPCODES_4
#undef QB_OPCODE

unsigned Core::execute() {
    const uint8_t op = code(pc_);
    pc_ = dispatch(op, pc_);
    return opcodes_[op].cycles;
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

void Core::updateQuiet() {
    quiet_ = !timersActive_ && !serial_.busy() && !(sfrRaw(sfr::IE) & sfr::IE_EA) &&
             !interruptHold_ && !idle_ && !poweredDown_;
}

// The run's hot loop: while nothing but instructions happens, an instruction is its
// handler and its cycles, with the limits checked in between. Flattened, so that every
// handler is inlined into it, however many opcodes share one.
[[gnu::flatten]] uint64_t Core::runQuietly(const RunLimits &limits, uint64_t cycleEnd,
                                           uint64_t steps) {
    const uint8_t *const breakpoints = limits.breakpoints;
    const bool stopAtSelfJump = limits.stopAtSelfJump;
    const uint64_t maxSteps = limits.maxSteps;
    const Opcode *const opcodes = opcodes_; // a local: stores to memory cannot touch it
    const uint64_t firstStep = steps;
    uint16_t pc = pc_;
    uint64_t cycles = cycles_;
    while (quiet_ && steps < maxSteps && cycles < cycleEnd) {
        if (breakpoints && breakpoints[pc])
            break;
        const uint8_t op = code(pc);
        if (stopAtSelfJump && op == 0x80 && code(pc + 1) == 0xFE)
            break;
        const Opcode opcode = opcodes[op];
        // A timer counting pulses on a port pin stamps what it clocks out with cycles_.
        cycles_ = cycles;
        pc = dispatch(op, pc);
        ++steps;
        if (!quiet_) {
            // This instruction woke something: its cycles already reach it.
            passCycles(opcode.cycles);
            cycles = cycles_;
            break;
        }
        cycles += opcode.cycles;
    }
    pc_ = pc;
    cycles_ = cycles;
    instructions_ += steps - firstStep;
    return steps;
}

void Core::pollInterrupts() {
    if (interruptHold_)
        interruptHold_ = false;
    else if (sfrRaw(sfr::IE) & sfr::IE_EA)
        serviceInterrupt();
}

RunResult Core::run(const RunLimits &limits) {
    const uint64_t cycleEnd = limits.maxCycles > std::numeric_limits<uint64_t>::max() - cycles_
                                  ? std::numeric_limits<uint64_t>::max()
                                  : cycles_ + limits.maxCycles;
    const uint8_t *const breakpoints = limits.breakpoints;
    const bool stopAtSelfJump = limits.stopAtSelfJump;
    uint64_t steps = 0;
    while (true) {
        updateQuiet();
        if (quiet_) {
            steps = runQuietly(limits, cycleEnd, steps);
            if (!quiet_) { // its last instruction ended the quiet stretch
                pollInterrupts();
                continue;
            }
        }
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
        pollInterrupts();
    }
}

} // namespace mcs51
