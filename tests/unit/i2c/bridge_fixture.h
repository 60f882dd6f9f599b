// Loads the bridge over simulated systems for each test and unloads it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_events.h"
#include "bridge_state.h"
#include "fake_block_host.h"
#include "fake_usb_bridge.h"
#include "qb_i2c.h"
#include "sim_lpt_port.h"

class BridgeFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The port's log joined by spaces: the line changes, and the waits when asked for.
    std::string PortLog(bool withWaits = false) const;

    SimLptPort port;
    FakeUsbBridge usb;
    FakeBlockHost block;
};

std::string Joined(const std::vector<std::string> &items);
