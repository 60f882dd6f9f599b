#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace probe {

// The probe's register file below the control and monitor ports: eight breakpoint
// slot addresses (slot n at n*3+1, high byte first), the enable mask and the two
// opcode registers. Other addresses in the file are plain storage.
class EmulatorRegisters {
  public:
    static constexpr uint8_t kSize = 0x20;
    static constexpr uint8_t kEnableMask = 0x18;
    static constexpr int kSlots = 8;

    EmulatorRegisters();

    uint8_t read(uint8_t address) const { return file_[address]; }
    void write(uint8_t address, uint8_t value);

    uint16_t slotAddress(int slot) const;
    uint8_t enableMask() const { return file_[kEnableMask]; }

    // 64 KB map of the enabled slots' addresses for the core, or null when none is on.
    const uint8_t *breakMap();

  private:
    std::array<uint8_t, kSize> file_{};
    std::vector<uint8_t> map_;
    std::vector<uint16_t> marked_;
    bool mapStale_ = false;
};

} // namespace probe
