#pragma once

#include "mcs51/core.h"
#include "mcs51/sfr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sfr = mcs51::sfr;

// A core with a few bytes of code placed where a case wants them.
class CoreTest : public ::testing::Test {
  protected:
    mcs51::Core &core() { return *core_; }

    void load(uint16_t address, const std::vector<uint8_t> &bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            core_->code()[static_cast<uint16_t>(address + i)] = bytes[i];
    }
    // Places the code at `address`, points PC there and executes one instruction.
    unsigned runOne(uint16_t address, const std::vector<uint8_t> &bytes) {
        load(address, bytes);
        core_->setPc(address);
        return core_->step();
    }

    uint8_t sfrValue(uint8_t address) { return core_->readSfr(address); }
    void setSfr(uint8_t address, uint8_t value) { core_->writeSfr(address, value); }
    uint8_t a() { return sfrValue(sfr::ACC); }
    uint8_t psw() { return sfrValue(sfr::PSW); }
    uint8_t reg(int n) { return core_->iram()[(psw() & 0x18) + n]; }
    void setReg(int n, uint8_t value) { core_->iram()[(psw() & 0x18) + n] = value; }

  private:
    std::unique_ptr<mcs51::Core> core_ = std::make_unique<mcs51::Core>();
};

inline constexpr uint8_t CY = sfr::PSW_CY;
inline constexpr uint8_t AC = sfr::PSW_AC;
inline constexpr uint8_t OV = sfr::PSW_OV;
