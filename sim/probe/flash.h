#pragma once

#include <cstdint>
#include <span>

namespace probe {

// The code flash as NOR: erasing sets every cell to 0xFF, programming can only clear
// bits. Transfers address a cell by the page register (high byte) and a low byte.
class Flash {
  public:
    explicit Flash(std::span<uint8_t> cells) : cells_(cells) {}

    void setPage(uint8_t page) { page_ = page; }
    uint8_t page() const { return page_; }
    uint16_t address(uint8_t low) const { return static_cast<uint16_t>(page_ << 8 | low); }

    void eraseAll();
    // False, and nothing programmed, when the bytes do not all lie inside the flash.
    bool program(uint16_t address, std::span<const uint8_t> bytes);
    // Cells beyond the flash read as erased.
    uint8_t read(uint16_t address) const;
    std::span<const uint8_t> cells() const { return cells_; }

  private:
    std::span<uint8_t> cells_;
    uint8_t page_ = 0;
};

} // namespace probe
