#pragma once

#include "mcs51/core.h"
#include "probe/emulator_registers.h"
#include "probe/faults.h"
#include "probe/flash.h"
#include "probe/frame_reader.h"
#include "probe/run_control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace probe {

// Operation bytes of request frames.
namespace op {
inline constexpr uint8_t WAIT_DONE = 0x00;
inline constexpr uint8_t PROGRAM_CONTROL = 0x08;
inline constexpr uint8_t CHIP_STATUS = 0x09;
inline constexpr uint8_t ERASE = 0x12;
inline constexpr uint8_t WRITE_CODE = 0x22;
inline constexpr uint8_t READ_CODE = 0x33;
inline constexpr uint8_t WRITE_REGISTER = 0x40;
inline constexpr uint8_t READ_REGISTER = 0x41;
inline constexpr uint8_t WRITE_REGISTER16 = 0x42;
inline constexpr uint8_t READ_REGISTER16 = 0x43;
} // namespace op

// Emulator register addresses above the register file.
inline constexpr uint8_t kControlRegister = 0x20;
inline constexpr uint8_t kMonitorPort = 0x21;

// Programming-control registers.
inline constexpr uint8_t kPageRegister = 1;
inline constexpr uint8_t kReleaseRegister = 2;

inline constexpr uint8_t kChipStatusQB73K302 = 0x80;
inline constexpr uint8_t kChipStatusOtherChip = 0x00;

struct ProbeOptions {
    RunState start = RunState::Running;
    bool otherChip = false;            // chip status reports another part
    bool misreportBreakpoints = false; // a breakpoint slot reads back other than written
    FaultSettings faults{};
};

using TraceSink = std::function<void(const std::string &line)>;

// The emulator probe with its target: bytes from the host go in, reply bytes come out.
class Probe {
  public:
    explicit Probe(const ProbeOptions &options = {});
    // Its parts refer to each other, so a probe stays where it was made.
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    void feed(std::span<const uint8_t> bytes);
    void feed(const uint8_t *data, std::size_t size) { feed(std::span(data, size)); }
    // Replies in order, each with the delay a fault may have given it.
    std::vector<Reply> takeReplies();
    // The bytes of all pending replies, delays ignored.
    std::vector<uint8_t> takeOutput();

    bool midFrame() const { return reader_.midFrame(); }
    // Forgets a frame whose rest never came.
    void abandonPartialFrame();

    // Lets a running target execute for up to the given machine cycles.
    uint64_t advance(uint64_t cycles) { return control_.advance(cycles); }

    RunState state() const { return control_.state(); }
    uint8_t status() const { return control_.status(); }
    mcs51::Core &core() { return *core_; }
    EmulatorRegisters &registers() { return registers_; }
    Flash &flash() { return flash_; }

    // Preloads the flash from an Intel HEX file; answers an error text, empty on success.
    std::string loadHexFile(const std::string &path);

    void setTrace(TraceSink sink) { trace_ = std::move(sink); }
    // Halts with their PC, runs and resets, as they happen.
    void setTimeline(TraceSink sink) { control_.setTimeline(std::move(sink)); }

  private:
    using Answer = std::optional<std::vector<uint8_t>>;

    void handleRequest(std::span<const uint8_t> frame);
    void handleChipTag(std::span<const uint8_t> frame);
    void send(std::vector<uint8_t> reply);
    Answer answer(std::span<const uint8_t> frame);
    Answer writeRegister(uint8_t address, std::span<const uint8_t> data);
    Answer readRegister(uint8_t address, uint8_t count);
    Answer writeRegister16(uint8_t address, std::span<const uint8_t> data);
    Answer readRegister16(uint8_t address, uint8_t count);
    Answer programControl(uint8_t address, std::span<const uint8_t> data);
    Answer flashCommand(uint8_t operation, uint8_t address, std::span<const uint8_t> data);
    Answer readCode(uint8_t address, uint8_t count);
    Answer refuse(const std::string &why);
    void trace(const std::string &line) const;

    std::unique_ptr<mcs51::Core> core_;
    EmulatorRegisters registers_;
    Flash flash_;
    RunControl control_;
    FrameReader reader_;
    FaultInjector faults_;
    bool otherChip_;
    bool misreportBreakpoints_;
    std::vector<Reply> replies_;
    TraceSink trace_;
};

} // namespace probe
