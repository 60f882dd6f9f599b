/*
 * Simulates a parallel port whose control bits drive SCL and SDA and whose status register reports
 * SDA. A write to Base + 2 is logged as a line change, then shown to the attached device, and then
 * sampled if SCL rose. Accesses to ports outside those registers count as stray.
 */
#include "sim_lpt_port.h"

#include "bridge_events.h"

namespace {

bool Bit(uint8_t value, int bit) { return ((value >> bit) & 1) != 0; }

uint8_t WithBit(uint8_t value, int bit, bool set) {
    return static_cast<uint8_t>(set ? value | (1u << bit) : value & ~(1u << bit));
}

} // namespace

// In wiring 2 SCL is inverted: both lines high means bit 1 set and bit 2 clear, while the other
// wiring sets bits 0 and 3.
bool SimLptPort::MasterScl() const { return wiring_ == 2 ? !Bit(Control, 2) : Bit(Control, 3); }

bool SimLptPort::MasterSda() const { return wiring_ == 2 ? Bit(Control, 1) : Bit(Control, 0); }

void SimLptPort::SetMasterLines(bool scl, bool sda) {
    Control = wiring_ == 2 ? WithBit(WithBit(Control, 2, !scl), 1, sda)
                           : WithBit(WithBit(Control, 3, scl), 0, sda);
}

uint8_t SimLptPort::Status() const {
    // Unwired status bits read as set, as on a port with nothing else attached.
    const uint8_t idle = 0xF8;
    return wiring_ == 2 ? WithBit(idle, 6, !BusSda()) : WithBit(idle, 7, BusSda());
}

bool SimLptPort::Open() {
    ++Opens;
    BridgeEvents().push_back("port opened");
    return OpenSucceeds;
}

void SimLptPort::Close() { BridgeEvents().push_back("port closed"); }

bool SimLptPort::ReadPhysDword(uint32_t physicalAddress, uint32_t &value) {
    PhysReads.push_back(physicalAddress);
    value = BiosWord;
    return BiosReadable;
}

uint8_t SimLptPort::In(uint16_t port) {
    ++PortAccesses;
    if (port == Base + 1) {
        return Status();
    }
    if (port == Base + 2) {
        return Control;
    }
    ++StrayAccesses;
    return 0xFF;
}

void SimLptPort::Out(uint16_t port, uint8_t value) {
    ++PortAccesses;
    if (port != Base + 2) {
        ++StrayAccesses;
        return;
    }
    // Taken before Control is replaced, as they are the old levels to compare with.
    const bool scl = MasterScl();
    const bool sda = MasterSda();
    Control = value;
    // A write that changes both lines is logged as the SCL change alone.
    if (scl != MasterScl()) {
        Log.push_back(MasterScl() ? "SCL+" : "SCL-");
    } else if (sda != MasterSda()) {
        Log.push_back(MasterSda() ? "SDA+" : "SDA-");
    } else {
        Log.push_back("none");
    }
    if (device_ != nullptr) {
        device_->Observe(MasterScl(), BusSda());
    }
    if (!scl && MasterScl()) {
        SdaOnClockRise.push_back(BusSda() ? 1 : 0);
    }
}
