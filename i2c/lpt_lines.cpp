#include "lpt_lines.h"

#include "bridge_state.h"
#include "lpt_port.h"

namespace {

constexpr uint16_t StatusRegister = 1;
constexpr uint16_t ControlRegister = 2;

// Where each line sits on the port, and whether the line is high when its bit is set.
struct Wiring {
    uint8_t SclControlMask;
    bool SclHighWhenSet;
    uint8_t SdaControlMask;
    uint8_t SdaStatusMask;
    bool SdaHighWhenSet;
};

constexpr Wiring Wiring0{0x08, true, 0x01, 0x80, true};   // nSelectIn, nStrobe, Busy
constexpr Wiring Wiring2{0x04, false, 0x02, 0x40, false}; // nInit, nAutoFeed, nAck

void SetControlBit(uint8_t mask, bool set) {
    BridgeState &b = Bridge();
    const uint16_t control = static_cast<uint16_t>(b.PortBase + ControlRegister);
    const uint8_t value = Port_ReadByte(control);
    Port_WriteByte(control, static_cast<uint8_t>(set ? value | mask : value & ~mask));
    b.Wait(Block_Load(b.Block->lineDelay));
}

uint8_t ReadBit(uint16_t reg, uint8_t mask, bool highWhenSet) {
    const bool set = (Port_ReadByte(static_cast<uint16_t>(Bridge().PortBase + reg)) & mask) != 0;
    return set == highWhenSet ? 1 : 0;
}

template <Wiring W> struct Lines {
    static void SclHigh() { SetControlBit(W.SclControlMask, W.SclHighWhenSet); }
    static void SclLow() { SetControlBit(W.SclControlMask, !W.SclHighWhenSet); }
    static void SdaHigh() { SetControlBit(W.SdaControlMask, true); }
    static void SdaLow() { SetControlBit(W.SdaControlMask, false); }
    // SCL is read back from the control register: nothing here waits for a slave that
    // stretches the clock.
    static uint8_t ReadScl() {
        return ReadBit(ControlRegister, W.SclControlMask, W.SclHighWhenSet);
    }
    static uint8_t ReadSda() { return ReadBit(StatusRegister, W.SdaStatusMask, W.SdaHighWhenSet); }

    static constexpr I2C_LineTable Table{SclHigh, SclLow, SdaHigh, SdaLow, ReadScl, ReadSda};
};

} // namespace

const I2C_LineTable &Lpt_LineTable(uint8_t mode) {
    return mode == 2 ? Lines<Wiring2>::Table : Lines<Wiring0>::Table;
}
