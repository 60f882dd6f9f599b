// A USB bridge that captures every packet and serves queued replies.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bridge_system.h"

class FakeUsbBridge final : public UsbBridge {
  public:
    bool Find() override;
    void Release() override;
    bool OpenPipes() override;
    bool WritePacket(const UsbPacket &packet) override;
    bool Read(uint8_t *buffer, size_t count) override;
    void ClosePipes() override;

    bool FindSucceeds = true;
    bool PipesOpen = true;
    int TransfersBeforeFailure = -1; // -1: every transfer succeeds
    std::deque<UsbPacket> Replies;   // served to 64-byte reads; zeros when empty
    std::function<void()> WhilePipesOpen;

    std::vector<UsbPacket> Written;
    // "open", "write", "read 64", "read 1", "close": the order of the pipe traffic.
    std::vector<std::string> Traffic;

  private:
    bool Transfer();
};
