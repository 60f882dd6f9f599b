#pragma once

#include "mcs51/serial_port.h"
#include "mcs51/sfr.h"

#include <array>
#include <bit>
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
    // Inline, as the program reaches SFRs all the time; most have no side effects.
    uint8_t readSfr(uint8_t address) const {
        switch (address) {
        case sfr::PSW: {
            // The parity flag is wired to the accumulator, so it is derived on every read.
            const uint8_t parity = std::popcount(sfrRaw(sfr::ACC)) & 1;
            return static_cast<uint8_t>((sfrRaw(sfr::PSW) & ~sfr::PSW_P) | parity);
        }
        case sfr::SBUF:
            return serial_.receiveBuffer();
        default:
            return sfrRaw(address);
        }
    }
    void writeSfr(uint8_t address, uint8_t value) {
        switch (address) {
        case sfr::SBUF:
        case sfr::IE:
        case sfr::IP:
        case sfr::TCON:
        case sfr::TMOD:
        case sfr::P3:
        case sfr::PCON:
            writeSfrWithEffects(address, value);
            break;
        default:
            sfrRef(address) = value;
            break;
        }
    }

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
    // One instruction as fetched: where it is, where the next one is, and its opcode.
    struct InstructionAt {
        uint16_t pc;
        uint16_t next;
        uint8_t op;
    };
    // What an instruction does; answers the address the program goes on from.
    using Handler = uint16_t (*)(Core &, InstructionAt);
    using Handlers = std::array<Handler, 256>;
    // Each instruction group, in instructions/, sets the handlers of its opcodes. The
    // table is built at compile time, so that dispatch calls each handler directly.
    static constexpr Handlers makeHandlers();
    static constexpr void addArithmetic(Handlers &handlers);
    static constexpr void addLogic(Handlers &handlers);
    static constexpr void addDataTransfer(Handlers &handlers);
    static constexpr void addCodeAndExternalMoves(Handlers &handlers);
    static constexpr void addStackAndExchanges(Handlers &handlers);
    static constexpr void addBoolean(Handlers &handlers);
    static constexpr void addProgramFlow(Handlers &handlers);
    template <typename Operation>
    static constexpr void setLogicRow(Handlers &handlers, unsigned row);
    // Opcodes in a run that share a handler, the operand coming from their low bits.
    static constexpr void setHandlers(Handlers &handlers, unsigned first, unsigned count,
                                      Handler handler) {
        for (unsigned op = first; op < first + count; ++op)
            handlers[op] = handler;
    }

    void writeSfrWithEffects(uint8_t address, uint8_t value);
    uint8_t &sfrRef(uint8_t address) { return sfr_[address - 0x80]; }
    uint8_t sfrRaw(uint8_t address) const { return sfr_[address - 0x80]; }
    uint8_t &acc() { return sfrRef(0xE0); }
    uint8_t &psw() { return sfrRef(0xD0); }
    uint8_t *bank() { return &iram_[psw() & 0x18]; }
    uint8_t code(uint16_t address) const { return code_[address]; }
    uint16_t dptr() const {
        return static_cast<uint16_t>(sfrRaw(sfr::DPH) << 8 | sfrRaw(sfr::DPL));
    }

    // The source operand of the arithmetic and logic rows: #data, direct, @R0, @R1, R0..R7.
    uint8_t aluSource(InstructionAt in) {
        switch (in.op & 0x0F) {
        case 0x4:
            return code(in.pc + 1);
        case 0x5:
            return readDirect(code(in.pc + 1));
        case 0x6:
        case 0x7:
            return iram_[bank()[in.op & 1]];
        default:
            return bank()[in.op & 7];
        }
    }

    // Each opcode's length and machine cycles, from the instruction set's table.
    struct Opcode {
        uint8_t length;
        uint8_t cycles;
    };
    static const std::array<Opcode, 256> &opcodeTable();
    // Executes the instruction at pc; answers the address the program goes on from.
    uint16_t dispatch(uint8_t op, uint16_t pc);
    unsigned execute();
    uint64_t runQuietly(const RunLimits &limits, uint64_t cycleEnd, uint64_t steps);
    void updateQuiet();
    void pollInterrupts();
    bool readBit(uint8_t bit) const;
    void writeBit(uint8_t bit, bool value);
    void push(uint8_t value) { iram_[++sfrRef(sfr::SP)] = value; }
    uint8_t pop() { return iram_[sfrRef(sfr::SP)--]; }
    void setFlag(uint8_t flag, bool on) { psw() = on ? psw() | flag : psw() & ~flag; }
    bool carry() { return (psw() & 0x80) != 0; }
    void add(uint8_t value, bool carryIn);
    void subtractWithBorrow(uint8_t value);
    void decimalAdjust();
    static uint16_t relative(uint16_t next, uint8_t offset) {
        return static_cast<uint16_t>(next + static_cast<int8_t>(offset));
    }
    // A conditional jump's offset is the instruction's last byte.
    uint16_t branch(bool taken, InstructionAt in) const {
        return taken ? relative(in.next, code(in.next - 1)) : in.next;
    }
    uint16_t compareAndJump(uint8_t left, uint8_t right, InstructionAt in) {
        setFlag(sfr::PSW_CY, left < right);
        return branch(left != right, in);
    }
    // Pushes the return address; answers the target.
    uint16_t call(uint16_t returnAddress, uint16_t target);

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
    const Opcode *opcodes_ = opcodeTable().data();
    uint16_t pc_ = 0;
    uint64_t cycles_ = 0;
    uint64_t instructions_ = 0;
    bool timersActive_ = false;
    bool interruptHold_ = false;  // the instruction after RETI or an IE/IP write runs first
    uint8_t levelsInService_ = 0; // bit 0 low priority, bit 1 high priority
    bool idle_ = false;
    bool poweredDown_ = false;
    // Nothing but instructions happens between two of them: no timer runs, the serial
    // line is still and interrupts are off. Whatever may end that clears it.
    bool quiet_ = false;
    SerialPort serial_;
};

} // namespace mcs51
