/*
 * Answers the bridge's USB calls from memory: pipe calls go to Traffic, finding and releasing the
 * device go to the shared event log, and packets are kept in Written. Writes and reads draw on one
 * failure budget.
 */
#include "fake_usb_bridge.h"

#include <algorithm>

#include "bridge_events.h"

bool FakeUsbBridge::Find() {
    BridgeEvents().push_back("usb found");
    return FindSucceeds;
}

void FakeUsbBridge::Release() { BridgeEvents().push_back("usb released"); }

bool FakeUsbBridge::OpenPipes() {
    Traffic.push_back(PipesOpen ? "open" : "open failed");
    if (PipesOpen && WhilePipesOpen) {
        WhilePipesOpen();
    }
    return PipesOpen;
}

bool FakeUsbBridge::Transfer() {
    // With a budget of 2, two transfers succeed and later ones fail; a negative budget is not
    // counted down.
    if (TransfersBeforeFailure == 0) {
        return false;
    }
    if (TransfersBeforeFailure > 0) {
        --TransfersBeforeFailure;
    }
    return true;
}

bool FakeUsbBridge::WritePacket(const UsbPacket &packet) {
    // Logged before the outcome is known, so a failed write shows up too.
    Traffic.push_back("write");
    Written.push_back(packet);
    return Transfer();
}

bool FakeUsbBridge::Read(uint8_t *buffer, size_t count) {
    Traffic.push_back("read " + std::to_string(count));
    if (!Transfer()) {
        return false;
    }
    if (count == 64 && !Replies.empty()) {
        std::copy(Replies.front().begin(), Replies.front().end(), buffer);
        Replies.pop_front();
    } else {
        std::fill_n(buffer, count, uint8_t{0xEE}); // a status byte nobody looks at
    }
    return true;
}

void FakeUsbBridge::ClosePipes() { Traffic.push_back("close"); }
