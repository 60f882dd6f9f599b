// The parallel-port channel on Windows: the processor's port instructions under the
// driver's grant.
#pragma once

#include "bridge_system.h"

class Win32PortSystem final : public PortSystem {
  public:
    bool Open() override;
    void Close() override;
    bool ReadPhysDword(uint32_t physicalAddress, uint32_t &value) override;
    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;
};
