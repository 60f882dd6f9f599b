// The tables through which every export reaches the selected channel.
#pragma once

#include <cstdint>

struct I2C_LineTable {
    void (*SetSclHigh)();
    void (*SetSclLow)();
    void (*SetSdaHigh)();
    void (*SetSdaLow)();
    uint8_t (*ReadScl)();
    uint8_t (*ReadSda)();
};

struct I2C_OpTable {
    I2C_LineTable Lines;
    void (*Start)();
    void (*Stop)();
    void (*Ack)();
    void (*Nack)();
    uint8_t (*SendByte)(uint8_t value);
    uint8_t (*ReadByte)();
    uint8_t (*ExecCommand)(uint8_t readFlag, const uint8_t *data, uint8_t writeCount,
                           uint8_t readCount, uint8_t *readBuffer);
};

// Before a successful I2C_Init every operation does nothing and answers 0.
extern const I2C_OpTable Ops_NotReady;
