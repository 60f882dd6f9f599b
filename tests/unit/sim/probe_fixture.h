/*
 * Gives tests a probe of their own and wraps the host's request frames in small helpers. The
 * helpers go through exchange, which feeds one frame and drains the output, while loadCode writes
 * straight into the core's code memory.
 */
#pragma once

#include "mcs51/sfr.h"
#include "probe/probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A probe driven frame by frame, as the host would.
class ProbeTest : public ::testing::Test {
  protected:
    // The start state is overwritten, so a derived fixture can choose any option but that one.
    explicit ProbeTest(probe::ProbeOptions options = {}) {
        options.start = probe::RunState::Reset;
        probe_ = std::make_unique<probe::Probe>(options);
    }

    probe::Probe &probe() { return *probe_; }
    mcs51::Core &core() { return probe_->core(); }

    // Output still waiting from an earlier feed would come first and shift the offsets the helpers
    // rely on.
    Bytes exchange(const Bytes &request) {
        probe_->feed(request);
        return probe_->takeOutput();
    }

    // The host's operations, frame for frame.
    uint8_t status() { return exchange({0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF}).at(4); }
    void control(uint8_t value) { exchange({0x0F, 0x40, 0x20, 0x01, value, 0xFF}); }
    void exitIce() { exchange({0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF}); }
    void step() {
        control(1);
        exitIce();
    }
    uint8_t readSfr(uint8_t address) {
        // The value is the fifth reply byte; at() throws on a shorter reply instead of reading
        // past its end.
        return exchange({0x0F, 0x40, 0x21, 0x02, 0x04, address, 0xFF}).at(4);
    }
    void writeSfr(uint8_t address, uint8_t value) {
        // The value goes before the address here, the reverse of writeIdata.
        exchange({0x0F, 0x40, 0x21, 0x03, 0x05, value, address, 0xFF});
    }
    uint8_t readIdata(uint8_t address) {
        return exchange({0x0F, 0x40, 0x21, 0x02, 0x02, address, 0xFF}).at(4);
    }
    void writeIdata(uint8_t address, uint8_t value) {
        exchange({0x0F, 0x40, 0x21, 0x03, 0x03, address, value, 0xFF});
    }
    // The high byte comes from F5h and the low byte from FDh, in two separate exchanges.
    uint16_t readPc() { return static_cast<uint16_t>(readSfr(0xF5) << 8 | readSfr(0xFD)); }
    void setBreakpoint(int slot, uint16_t address) {
        // Slots lie three addresses apart, starting at 1: slot 0 is written at 01h, slot 1 at 04h.
        // The address goes high byte first.
        exchange({0x0F, 0x42, static_cast<uint8_t>(slot * 3 + 1), 0x02,
                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0xFF});
    }
    void setEnableMask(uint8_t mask) { exchange({0x0F, 0x40, 0x18, 0x01, mask, 0xFF}); }

    // Places code in the flash (the chip is in reset from the constructor).
    void loadCode(uint16_t address, const Bytes &bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            core().code()[address + i] = bytes[i];
    }

  private:
    std::unique_ptr<probe::Probe> probe_;
};
