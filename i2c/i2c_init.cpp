/*
 * Selects the channel for later calls: modes 0 and 2 use the parallel port, other modes the USB
 * bridge. The new port base and tables are gathered in locals and reach the bridge state only once
 * the device and the shared block are open.
 */
#include "qb_i2c.h"

#include "bridge_state.h"
#include "lpt_lines.h"
#include "lpt_ops.h"
#include "lpt_port.h"
#include "usb_ops.h"

namespace {

constexpr uint16_t PortBaseGiven = 0xFFFF;   // bitDelay value: lineDelay holds the port base
constexpr uint16_t GivenBaseDelay = 0x1000;  // the delays that go with a given port base
constexpr uint32_t BiosFirstLptBase = 0x408; // BIOS data area, segment 0x40 offset 8

bool IsParallelMode(uint8_t mode) { return mode == 0 || mode == 2; }

// Needs the port channel open. Only the low 16 bits of the dword are kept: 0x02780378 gives
// 0x0378.
uint16_t BiosPortBase() {
    uint32_t word = 0;
    return Phys_ReadDword(BiosFirstLptBase, word) ? static_cast<uint16_t>(word) : Lpt_DefaultBase;
}

bool OpenBlock(BridgeState &b) {
    if (b.Block == nullptr) {
        b.Block = b.System.Block->Open();
        if (b.Block == nullptr) {
            return false;
        }
        Bridge_ArrangeCleanup(Cleanup::CloseBlock);
    }
    return true;
}

} // namespace

uint8_t I2C_Init(uint8_t mode, uint16_t bitDelay, uint16_t lineDelay) {
    BridgeState &b = Bridge();
    // A selection that fails leaves no channel behind, not the previous one half-replaced.
    b.Ops = Ops_NotReady;
    b.Lines = {};

    I2C_LineTable lines{};
    I2C_OpTable ops = Usb_OpTable;
    uint16_t portBase = b.PortBase;
    if (IsParallelMode(mode)) {
        if (!Port_Open()) {
            return 0;
        }
        // Arranged at once, so the port is closed at unload even if a later step here fails.
        Bridge_ArrangeCleanup(Cleanup::ClosePort);
        lines = Lpt_LineTable(mode);
        ops = Lpt_OpTable(lines);
        // For example, mode 0 with 0xFFFF and 0x278 uses port base 0x278 and sets both delays to
        // 0x1000.
        if (bitDelay == PortBaseGiven) {
            portBase = lineDelay;
            bitDelay = GivenBaseDelay;
            lineDelay = GivenBaseDelay;
        } else {
            portBase = BiosPortBase();
        }
    } else {
        if (!b.System.Usb->Find()) {
            return 0;
        }
        Bridge_ArrangeCleanup(Cleanup::ReleaseUsb);
    }

    if (!OpenBlock(b)) {
        return 0;
    }
    Block_Store(b.Block->mode, mode);
    Block_Store(b.Block->bitDelay, bitDelay);
    Block_Store(b.Block->lineDelay, lineDelay);

    b.PortBase = portBase;
    b.Lines = lines;
    b.Ops = ops;
    return 1;
}
