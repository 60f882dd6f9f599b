/*
 * Each test starts with an empty event log and the bridge attached to the fixture's own fakes, and
 * ends with the bridge unloaded while those fakes still exist. Waits go to a recorder, so they
 * become "w" entries among the port's line changes and cost no time.
 */
#include "bridge_fixture.h"

namespace {

SimLptPort *g_loggingPort = nullptr;

void RecordWait(uint16_t count) { g_loggingPort->Log.push_back("w" + std::to_string(count)); }

} // namespace

std::vector<std::string> &BridgeEvents() {
    static std::vector<std::string> events;
    return events;
}

void BridgeFixture::SetUp() {
    BridgeEvents().clear();
    Bridge_Attach({&port, &usb, &block});
    g_loggingPort = &port;
    Bridge().Wait = RecordWait;
}

void BridgeFixture::TearDown() {
    Bridge_Unload();
    g_loggingPort = nullptr;
}

std::string BridgeFixture::PortLog(bool withWaits) const {
    std::vector<std::string> kept;
    for (const std::string &entry : port.Log) {
        if (withWaits || entry[0] != 'w') {
            kept.push_back(entry);
        }
    }
    return Joined(kept);
}

std::string Joined(const std::vector<std::string> &items) {
    std::string text;
    for (const std::string &item : items) {
        text += (text.empty() ? "" : " ") + item;
    }
    return text;
}
