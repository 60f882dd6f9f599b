#include "lpt_ops.h"

#include "bridge_state.h"

namespace {

const I2C_LineTable &Lines() { return Bridge().Lines; }

// Both delays are read at each use: another process's I2C_Init retimes this one's bus.
uint16_t BitDelay() { return Block_Load(Bridge().Block->bitDelay); }
void WaitBit() { Bridge().Wait(BitDelay()); }
void WaitLine() { Bridge().Wait(Block_Load(Bridge().Block->lineDelay)); }

void Start() {
    const I2C_LineTable &l = Lines();
    l.SetSclHigh();
    l.SetSdaHigh();
    l.SetSdaLow();
    l.SetSclLow();
}

void Stop() {
    const I2C_LineTable &l = Lines();
    l.SetSclLow();
    l.SetSdaLow();
    l.SetSclHigh();
    l.SetSdaHigh();
}

void Ack() {
    const I2C_LineTable &l = Lines();
    l.SetSclLow();
    l.SetSdaLow();
    l.SetSclHigh();
    l.SetSclLow();
    l.SetSdaHigh();
}

void Nack() {
    const I2C_LineTable &l = Lines();
    l.SetSclHigh();
    l.SetSdaHigh();
    l.SetSclLow();
}

uint8_t SendByte(uint8_t value) {
    const I2C_LineTable &l = Lines();
    for (int bit = 7; bit >= 0; --bit) {
        l.SetSclLow();
        if ((value >> bit) & 1) {
            l.SetSdaHigh();
        } else {
            l.SetSdaLow();
        }
        l.SetSclHigh();
        WaitBit();
    }
    l.SetSclLow();
    l.SetSdaHigh();
    l.SetSclHigh();
    // The poll limit doubles as the acknowledge timeout, so a limit of 0 never sees one.
    bool acknowledged = false;
    for (uint16_t poll = 0, limit = BitDelay(); poll < limit && !acknowledged; ++poll) {
        acknowledged = l.ReadSda() == 0;
    }
    l.SetSclLow();
    WaitLine();
    return acknowledged ? 1 : 0;
}

uint8_t ReadByte() {
    const I2C_LineTable &l = Lines();
    uint8_t value = 0;
    for (int bit = 7; bit >= 0; --bit) {
        l.SetSclHigh();
        l.SetSdaHigh();
        WaitBit();
        if (l.ReadSda()) {
            value = static_cast<uint8_t>(value | (1u << bit));
        }
        l.SetSclLow();
        WaitBit();
    }
    return value;
}

// A missing acknowledge is reported in the result; the transaction still runs to its end
// so that the bus is always left stopped.
uint8_t ExecCommand(uint8_t readFlag, const uint8_t *data, uint8_t writeCount, uint8_t readCount,
                    uint8_t *readBuffer) {
    bool ok = true;
    Start();
    for (uint8_t i = 0; i < writeCount; ++i) {
        ok = SendByte(data[i]) && ok;
    }
    Stop();
    if (readFlag == 1) {
        Start();
        ok = SendByte(static_cast<uint8_t>(data[0] + 1)) && ok;
        const uint8_t last = readCount == 0 ? 0 : static_cast<uint8_t>(readCount - 1);
        for (uint8_t i = 0; i < last; ++i) {
            readBuffer[i] = ReadByte();
            Ack();
        }
        readBuffer[last] = ReadByte();
        Nack();
        Stop();
    }
    return ok ? 1 : 0;
}

} // namespace

I2C_OpTable Lpt_OpTable(const I2C_LineTable &lines) {
    return {lines, Start, Stop, Ack, Nack, SendByte, ReadByte, ExecCommand};
}
