/*
 * Moves the target between reset, halted and running, and plays the monitor by editing the core's
 * registers and stack directly. A halt pushes six bytes on the program's stack, and leaving pops
 * them in the opposite order, so the two routines must change together. Between halts the owner
 * calls advance with a cycle budget, and a breakpoint hit there leads back into the monitor.
 */
#include "probe/run_control.h"

#include "mcs51/sfr.h"

#include <cstdio>

namespace probe {

namespace sfr = mcs51::sfr;

// No timeline sink can be set yet, so a start in the halted state goes unreported.
RunControl::RunControl(mcs51::Core &core, EmulatorRegisters &registers, RunState start)
    : core_(core), registers_(registers), state_(start) {
    core_.reset();
    if (start == RunState::Halted)
        enterMonitor();
}

uint8_t RunControl::status() const {
    uint8_t bits = interrupt_ ? status::INT : 0;
    switch (state_) {
    case RunState::Reset:
        bits |= status::RESET;
        break;
    case RunState::Halted:
        bits |= status::ENTER_ICE | status::RY;
        break;
    case RunState::Running:
        break;
    }
    return bits;
}

void RunControl::setInterrupt() {
    interrupt_ = true;
    if (state_ == RunState::Running)
        enterMonitor();
}

void RunControl::holdInReset() {
    interrupt_ = false;
    core_.reset();
    state_ = RunState::Reset;
    note("reset");
}

void RunControl::runFromReset() {
    interrupt_ = false;
    core_.reset();
    state_ = RunState::Running;
    note("run");
}

void RunControl::leaveMonitor() {
    if (state_ != RunState::Halted)
        return;
    restoreRegisters();
    // The flag is used up here, so one request gives one step. Registers are already restored, so
    // the instruction works on the program's values, and re-entry saves its results.
    if (interrupt_) {
        interrupt_ = false;
        core_.step();
        enterMonitor();
        return;
    }
    // The instruction at the halt address runs before breakpoints are compared, so a
    // go from a breakpoint moves on instead of stopping where it stands.
    core_.run({.maxSteps = 1});
    state_ = RunState::Running;
    note("run");
}

uint64_t RunControl::advance(uint64_t cycles) {
    if (state_ != RunState::Running)
        return 0;
    const uint64_t before = core_.cycles();
    const mcs51::RunResult result =
        core_.run({.maxCycles = cycles, .breakpoints = registers_.breakMap()});
    if (result.reason == mcs51::StopReason::Breakpoint)
        enterMonitor();
    return core_.cycles() - before;
}

void RunControl::enterMonitor() {
    auto &iram = core_.iram();
    // Works like the 8051's PUSH: SP moves up first, wrapping from 0xFF to 0x00.
    const auto push = [&](uint8_t value) {
        const uint8_t sp = static_cast<uint8_t>(core_.readSfr(sfr::SP) + 1);
        core_.writeSfr(sfr::SP, sp);
        iram[sp] = value;
    };
    push(core_.readSfr(sfr::ACC));
    push(core_.readSfr(sfr::IE));
    push(core_.readSfr(sfr::DPH));
    push(core_.readSfr(sfr::DPL));
    push(core_.readSfr(sfr::PSW));
    core_.writeSfr(sfr::IE, 0);
    // PSW is already on the stack with the program's bank bits. Clearing them earlier would lose
    // the bank on return.
    core_.writeSfr(sfr::PSW, core_.readSfr(sfr::PSW) & ~sfr::PSW_BANK);
    push(iram[0]);
    state_ = RunState::Halted;
    char event[16];
    std::snprintf(event, sizeof event, "halt 0x%04X", static_cast<unsigned>(core_.pc()));
    note(event);
}

void RunControl::note(const std::string &event) const {
    if (timeline_)
        timeline_(event);
}

void RunControl::restoreRegisters() {
    auto &iram = core_.iram();
    const auto pop = [&] {
        const uint8_t sp = core_.readSfr(sfr::SP);
        core_.writeSfr(sfr::SP, static_cast<uint8_t>(sp - 1));
        return iram[sp];
    };
    // R0 was pushed last, so it comes off first.
    iram[0] = pop();
    core_.writeSfr(sfr::PSW, pop());
    core_.writeSfr(sfr::DPL, pop());
    core_.writeSfr(sfr::DPH, pop());
    core_.writeSfr(sfr::IE, pop());
    core_.writeSfr(sfr::ACC, pop());
}

} // namespace probe
