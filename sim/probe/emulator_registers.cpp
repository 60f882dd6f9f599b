/*
 * Stores register writes and turns the enabled breakpoint slots into a flat address map, which is
 * rebuilt on request only after a write has made it stale.
 */
#include "probe/emulator_registers.h"

namespace probe {

EmulatorRegisters::EmulatorRegisters() : map_(0x10000, 0) {}

void EmulatorRegisters::write(uint8_t address, uint8_t value) {
    file_[address] = value;
    mapStale_ = true;
}

uint16_t EmulatorRegisters::slotAddress(int slot) const {
    const int base = slot * 3 + 1;
    return static_cast<uint16_t>(file_[base] << 8 | file_[base + 1]);
}

const uint8_t *EmulatorRegisters::breakMap() {
    if (mapStale_) {
        // Unmarking the addresses of the last build spares wiping all 64 KB; the file may no
        // longer hold those addresses.
        for (const uint16_t address : marked_)
            map_[address] = 0;
        marked_.clear();
        for (int slot = 0; slot < kSlots; ++slot) {
            if (enableMask() & (1u << slot)) {
                map_[slotAddress(slot)] = 1;
                marked_.push_back(slotAddress(slot));
            }
        }
        mapStale_ = false;
    }
    return marked_.empty() ? nullptr : map_.data();
}

} // namespace probe
