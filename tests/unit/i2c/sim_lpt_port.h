// A PC parallel port whose two wired lines drive a simulated I2C bus. Only line levels
// pass between the port and the device on the bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge_system.h"
#include "eeprom_24c02.h"

class SimLptPort final : public PortSystem {
  public:
    // wiring 0: SCL on control bit 3, SDA on control bit 0, read back on status bit 7.
    // wiring 2: SCL inverted on control bit 2, SDA on control bit 1, read back inverted on
    // status bit 6.
    explicit SimLptPort(uint8_t wiring = 0) : wiring_(wiring) {}

    void SetWiring(uint8_t wiring) { wiring_ = wiring; }
    void AttachDevice(Eeprom24C02 *device) { device_ = device; }
    void SetMasterLines(bool scl, bool sda);

    bool MasterScl() const;
    bool MasterSda() const;
    bool BusSda() const { return MasterSda() && !(device_ != nullptr && device_->HoldsSdaLow()); }

    bool Open() override;
    void Close() override;
    bool ReadPhysDword(uint32_t physicalAddress, uint32_t &value) override;
    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;

    uint16_t Base = 0x378;
    bool OpenSucceeds = true;
    bool BiosReadable = true;
    uint32_t BiosWord = 0x378; // the BIOS data word for the usual first port
    std::vector<uint32_t> PhysReads;
    int Opens = 0;
    int StrayAccesses = 0; // any access other than the status and control registers
    int PortAccesses = 0;
    uint8_t Control = 0;
    // One entry per control write: "SCL+", "SCL-", "SDA+", "SDA-" or "none"; the test's wait
    // recorder adds "w<count>" entries in between.
    std::vector<std::string> Log;
    std::vector<int> SdaOnClockRise; // bus SDA at every rising edge of SCL

  private:
    uint8_t Status() const;

    uint8_t wiring_;
    Eeprom24C02 *device_ = nullptr;
};
