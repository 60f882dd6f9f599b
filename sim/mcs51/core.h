#pragma once

#include "mcs51/serial_port.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace mcs51 {

// The QB73K302 carries 8 KB of code flash; the rest of the 64 KB code space reads as
// erased flash.
inline constexpr std::size_t kFlashSize = 0x2000;
inline constexpr std::size_t kCodeSpace = 0x10000;
inline constexpr std::size_t kXdataSize = 0x10000;

enum class StopReason { Limit, Breakpoint, SelfJump, PowerDown };

struct RunLimits {
    // Instructions to execute; a machine cycle spent in idle mode counts as one.
    uint64_t maxSteps = std::numeric_limits<uint64_t>::max();
    // Machine cycles to spend, counted from the start of this run.
    uint64_t maxCycles = std::numeric_limits<uint64_t>::max();
    // 64 KB map indexed by code address: non-zero stops the run before the instruction
    // there executes, also before the first one of the run.
    const uint8_t *breakpoints = nullptr;
    // Stop before an `SJMP $`, the way a finished program parks itself.
    bool stopAtSelfJump = false;
};

struct RunResult {
    StopReason reason;
    uint64_t steps;
};

// An MCS-51 core: internal RAM, the SFRs of a classic 8051, timers 0 and 1, the
// two-level interrupt system, the serial port, 64 KB of external data and the code space.
class Core {
  public:
    Core();

    // Hardware reset: SFRs to their reset values, PC to 0; RAM keeps its contents.
    void reset();

    // Executes one instruction (or one idle machine cycle) and advances the timers;
    // never takes an interrupt. Answers the machine cycles spent.
    unsigned step();

    // Executes instructions and takes interrupts until a limit is reached.
    RunResult run(const RunLimits &limits);

    uint16_t pc() const { return pc_; }
    void setPc(uint16_t pc) { pc_ = pc; }
    uint64_t cycles() const { return cycles_; }
    uint64_t instructions() const { return instructions_; }
    bool idle() const { return idle_; }
    bool poweredDown() const { return poweredDown_; }

    std::array<uint8_t, 256> &iram() { return iram_; }
    const std::array<uint8_t, 256> &iram() const { return iram_; }
    std::array<uint8_t, kXdataSize> &xram() { return xram_; }
    const std::array<uint8_t, kXdataSize> &xram() const { return xram_; }
    std::array<uint8_t, kCodeSpace> &code() { return code_; }
    const std::array<uint8_t, kCodeSpace> &code() const { return code_; }

    // SFR access as the program sees it (PSW carries the live parity bit, SBUF reads
    // the receive buffer); writes have the hardware's side effects.
    uint8_t readSfr(uint8_t address) const;
    void writeSfr(uint8_t address, uint8_t value);

    // Direct addressing: the lower 128 bytes of internal RAM below 0x80, SFRs above.
    uint8_t readDirect(uint8_t address) const {
        return address < 0x80 ? iram_[address] : readSfr(address);
    }
    void writeDirect(uint8_t address, uint8_t value) {
        if (address < 0x80)
            iram_[address] = value;
        else
            writeSfr(address, value);
    }

    // The serial port's line: what the program sent, what the far end delivers.
    SerialPort &serial() { return serial_; }
    const SerialPort &serial() const { return serial_; }

  private:
    uint8_t &sfrRef(uint8_t address) { return sfr_[address - 0x80]; }
    uint8_t sfrRaw(uint8_t address) const { return sfr_[address - 0x80]; }
    uint8_t &acc() { return sfrRef(0xE0); }
    uint8_t &psw() { return sfrRef(0xD0); }
    uint8_t *bank() { return &iram_[psw() & 0x18]; }
    uint8_t code(uint16_t address) const { return code_[address]; }

    unsigned execute();
    bool readBit(uint8_t bit) const;
    void writeBit(uint8_t bit, bool value);
    uint8_t aluOperand(uint8_t op, uint16_t &pc);
    void push(uint8_t value);
    uint8_t pop();
    void setFlag(uint8_t flag, bool on) { psw() = on ? psw() | flag : psw() & ~flag; }
    bool carry() { return (psw() & 0x80) != 0; }
    void add(uint8_t value, bool carryIn);
    void subtractWithBorrow(uint8_t value);
    void decimalAdjust();
    uint16_t relative(uint16_t next, uint8_t offset) const {
        return static_cast<uint16_t>(next + static_cast<int8_t>(offset));
    }

    // Machine cycles pass for the timers and the serial port; inline, as every
    // instruction comes through here.
    void passCycles(unsigned cycles) {
        cycles_ += cycles;
        if (timersActive_)
            tickTimers(cycles);
        if (serial_.busy())
            tickSerial(cycles);
    }
    void tickSerial(unsigned cycles);
    void tickTimers(unsigned cycles);
    bool timerCounts(int timer, bool pulses) const;
    bool timerGateOpen(int timer) const;
    void advanceTimer(int timer);
    void updateTimerActivity();
    void sensePort3(uint8_t previous, uint8_t now);
    void serviceInterrupt();
    void returnFromInterrupt();

    // The two 64 KB spaces are allocations of their own: small enough that an allocator
    // reuses them when cores come and go, as they do in the fuzzer.
    std::unique_ptr<std::array<uint8_t, kCodeSpace>> codeSpace_ =
        std::make_unique<std::array<uint8_t, kCodeSpace>>();
    std::unique_ptr<std::array<uint8_t, kXdataSize>> xdataSpace_ =
        std::make_unique<std::array<uint8_t, kXdataSize>>();
    std::array<uint8_t, kCodeSpace> &code_ = *codeSpace_;
    std::array<uint8_t, kXdataSize> &xram_ = *xdataSpace_;
    std::array<uint8_t, 256> iram_;
    std::array<uint8_t, 128> sfr_;
    uint16_t pc_ = 0;
    uint64_t cycles_ = 0;
    uint64_t instructions_ = 0;
    bool timersActive_ = false;
    bool interruptHold_ = false;  // the instruction after RETI or an IE/IP write runs first
    uint8_t levelsInService_ = 0; // bit 0 low priority, bit 1 high priority
    bool idle_ = false;
    bool poweredDown_ = false;
    SerialPort serial_;
};

} // namespace mcs51
