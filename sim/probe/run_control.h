#pragma once

#include "mcs51/core.h"
#include "probe/emulator_registers.h"

#include <cstdint>
#include <functional>
#include <string>

namespace probe {

enum class RunState {
    Reset,   // the chip is held in reset
    Halted,  // the program is stopped in the emulator's monitor
    Running, // the program runs
};

// Bits of the status read from the control register.
namespace status {
inline constexpr uint8_t INT = 0x01;
inline constexpr uint8_t RESET = 0x02;
inline constexpr uint8_t ENTER_ICE = 0x04;
inline constexpr uint8_t RY = 0x08;
} // namespace status

// Run, halt and step of the target. Entering the monitor saves ACC, IE, DPH, DPL and
// PSW on the program's stack, clears IE, selects bank 0 and saves its R0 there too;
// leaving restores them from the stack, so edits to those copies reach the program.
class RunControl {
  public:
    RunControl(mcs51::Core &core, EmulatorRegisters &registers, RunState start);

    RunState state() const { return state_; }
    uint8_t status() const;

    // Control value 1: a running program stops at once; a halted one will execute
    // exactly one instruction when it next leaves the monitor.
    void setInterrupt();
    // Control value 2.
    void holdInReset();
    // Control value 0: the program starts from address 0.
    void runFromReset();
    // Monitor sub-command 0. Runs the program on (at least one instruction before the
    // breakpoints count), or steps one instruction when the ICE interrupt was set.
    void leaveMonitor();

    // Lets a running program execute for up to the given machine cycles; stops it in
    // the monitor when it reaches an enabled breakpoint. Answers the cycles spent.
    uint64_t advance(uint64_t cycles);

    // Told of every change of state, as "halt 0x0085", "run", "reset".
    void setTimeline(std::function<void(const std::string &)> sink) { timeline_ = std::move(sink); }

  private:
    void note(const std::string &event) const;
    void enterMonitor();
    void restoreRegisters();

    mcs51::Core &core_;
    EmulatorRegisters &registers_;
    RunState state_;
    bool interrupt_ = false;
    std::function<void(const std::string &)> timeline_;
};

} // namespace probe
