/*
 * Passes port and physical-memory access to the attached PortSystem while PortChannelOpen is set.
 * Port_Open sets it on success and Port_Close clears it; while it is clear, reads give 0, writes
 * are dropped and Phys_ReadDword leaves value untouched.
 */
#include "lpt_port.h"

#include "bridge_state.h"

bool Port_Open() {
    BridgeState &b = Bridge();
    if (!b.System.Port->Open()) {
        return false;
    }
    b.PortChannelOpen = true;
    return true;
}

void Port_Close() {
    BridgeState &b = Bridge();
    b.System.Port->Close();
    b.PortChannelOpen = false;
}

uint8_t Port_ReadByte(uint16_t port) {
    BridgeState &b = Bridge();
    return b.PortChannelOpen ? b.System.Port->In(port) : 0;
}

void Port_WriteByte(uint16_t port, uint8_t value) {
    BridgeState &b = Bridge();
    if (b.PortChannelOpen) {
        b.System.Port->Out(port, value);
    }
}

bool Phys_ReadDword(uint32_t physicalAddress, uint32_t &value) {
    BridgeState &b = Bridge();
    return b.PortChannelOpen && b.System.Port->ReadPhysDword(physicalAddress, value);
}
