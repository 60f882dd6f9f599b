// The USB bridge on Windows: found by its device-interface class, spoken to through the
// pipes "PIPE00" (write) and "PIPE01" (read) below the interface's path.
#pragma once

#include <windows.h>

#include "bridge_system.h"
#include "usb_pipes.h"

class Win32UsbBridge final : public UsbBridge {
  public:
    bool Find() override;
    void Release() override;
    bool OpenPipes() override;
    bool WritePacket(const UsbPacket &packet) override;
    bool Read(uint8_t *buffer, size_t count) override;
    void ClosePipes() override;

  private:
    HANDLE interface_ = INVALID_HANDLE_VALUE;
    UsbPipes pipes_;
};
