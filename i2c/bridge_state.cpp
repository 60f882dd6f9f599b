/*
 * Keeps the single bridge state and its stack of clean-ups. A step is pushed once its resource is
 * obtained and popped at unload, newest first.
 */
#include "bridge_state.h"

#include <algorithm>

#include "lpt_port.h"

BridgeState &Bridge() {
    static BridgeState state;
    return state;
}

void Bridge_Attach(const BridgeSystem &system) { Bridge().System = system; }

void Bridge_ArrangeCleanup(Cleanup cleanup) {
    BridgeState &b = Bridge();
    auto arranged = b.Cleanups.begin() + b.CleanupCount;
    // A repeated step is not added again, so the three slots, one per Cleanup value, cannot
    // overflow.
    if (std::find(b.Cleanups.begin(), arranged, cleanup) == arranged) {
        b.Cleanups[b.CleanupCount++] = cleanup;
    }
}

void Bridge_Unload() {
    BridgeState &b = Bridge();
    while (b.CleanupCount > 0) {
        switch (b.Cleanups[--b.CleanupCount]) {
        case Cleanup::ClosePort:
            Port_Close();
            break;
        case Cleanup::ReleaseUsb:
            b.System.Usb->Release();
            break;
        case Cleanup::CloseBlock:
            b.System.Block->Close();
            break;
        }
    }
    // System is cleared too, so Bridge_Attach must run again before another I2C_Init.
    b = BridgeState{};
}
