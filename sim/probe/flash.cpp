/*
 * Erases, programs and reads cells that belong to the caller.
 */
#include "probe/flash.h"

#include <algorithm>

namespace probe {

void Flash::eraseAll() { std::fill(cells_.begin(), cells_.end(), 0xFF); }

bool Flash::program(uint16_t address, std::span<const uint8_t> bytes) {
    if (address + bytes.size() > cells_.size())
        return false;
    // Programming ANDs: 0x3C over 0xF0 leaves 0x30, and only an erase brings bits back.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        cells_[address + i] &= bytes[i];
    return true;
}

uint8_t Flash::read(uint16_t address) const {
    return address < cells_.size() ? cells_[address] : 0xFF;
}

} // namespace probe
