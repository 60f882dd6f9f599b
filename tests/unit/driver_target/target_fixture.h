// A connected driver whose exchanges reach the simulated probe with a program in its flash.
#pragma once

#include "firmware.h"
#include "probe_link.h"
#include "recording_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Shorter waits for a silent or busy link, so that tests of them take a moment; restored
// afterwards.
class ShortLinkWaits {
  public:
    ShortLinkWaits();
    ~ShortLinkWaits();
    ShortLinkWaits(const ShortLinkWaits &) = delete;
    ShortLinkWaits &operator=(const ShortLinkWaits &) = delete;

  private:
    uint32_t silence_;
    uint32_t recovery_;
};

class TargetTest : public testing::Test {
  protected:
    // Flashes the program and connects; the program is then halted near its start.
    void Connect(const std::string &program);
    // The same with hand-assembled code from address 0.
    void ConnectCode(const std::vector<uint8_t> &code);
    // Runs the target from where it stands (from reset with fromReset) until it halts at
    // the address, with a hardware breakpoint of its own; fails the test when it never does.
    void RunTo(uint32_t address, bool fromReset = false);

    uint8_t Xdata(uint32_t address) { return probe->Probe().core().xram()[address]; }
    uint8_t Iram(uint8_t address) { return probe->Probe().core().iram()[address]; }

    RecordingHost host;
    std::unique_ptr<ProbeLink> probe = std::make_unique<ProbeLink>();
    const Firmware *firmware = nullptr;
};
