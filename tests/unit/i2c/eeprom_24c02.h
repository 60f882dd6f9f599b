// A 24C02-style EEPROM on the I2C bus. It sees nothing but the levels of SCL and SDA: it
// finds start and stop conditions, clocks bits in and out, and acknowledges by itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Eeprom24C02 {
  public:
    explicit Eeprom24C02(uint8_t address = 0xA0) : address_(address) {}

    // Called with the bus levels after every change of either line.
    void Observe(bool scl, bool sda);
    bool HoldsSdaLow() const { return holdsSdaLow_; }

    std::array<uint8_t, 256> Memory{};
    // What the device saw: "S" start, "P" stop, "A0+" a byte received and acknowledged,
    // "A2-" one not acknowledged, "r5C+" a byte sent that the master acknowledged.
    std::vector<std::string> Transcript;

  private:
    enum class Phase { Idle, Address, WordAddress, WriteData, ReadData };

    void OnStart();
    void OnStop();
    void OnClockRise(bool sda);
    void OnClockFall();
    void ByteReceived();
    void LoadNextByte();
    void DriveBit() { holdsSdaLow_ = ((outgoing_ >> (7 - bit_)) & 1) == 0; }

    uint8_t address_;
    bool scl_ = true;
    bool sda_ = true;
    bool holdsSdaLow_ = false;
    Phase phase_ = Phase::Idle;
    Phase next_ = Phase::Idle;
    int bit_ = 0;
    uint8_t shift_ = 0;
    uint8_t outgoing_ = 0;
    bool masterAcked_ = false;
    uint8_t pointer_ = 0;
    std::vector<std::pair<uint8_t, uint8_t>> pendingWrites_;
};
