/*
 * Connects the driver's link calls to a simulated probe in the same process. The static callbacks
 * reach their object through current, set by the constructor and cleared by the destructor, so one
 * ProbeLink can be live at a time. command feeds a request to the probe and checks what comes
 * back, while sendData feeds bytes and drops the replies.
 */
#include "probe_link.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

ProbeLink *current = nullptr;

constexpr uint8_t FrameStart = 0x0F;
constexpr int ReplyDataOffset = 4;
constexpr int ReplyDataSize = 8;

bool openPort(int, int) { return true; }
bool closePort() { return true; }
bool reconnect() { return true; }
uint8_t *readNothing(uint8_t *destination, int) { return destination; }
int encrypt(uint8_t *, unsigned, const uint8_t *) { return 0; }

} // namespace

ProbeLink::ProbeLink(const probe::ProbeOptions &options) : probe_(options) {
    current = this;
    entry_ = {openPort, closePort, command, readNothing, sendData, reconnect, encrypt};
    Link_UseEntryPoints(&entry_);
}

ProbeLink::~ProbeLink() {
    Link_UseEntryPoints(nullptr);
    current = nullptr;
}

void ProbeLink::Flash(const std::string &hexFile) {
    const std::string error = probe_.loadHexFile(hexFile);
    ASSERT_EQ(error, "") << hexFile;
}

bool ProbeLink::sendData(const uint8_t *bytes, int length) {
    current->probe_.feed(bytes, static_cast<size_t>(length));
    current->probe_.takeReplies();
    return true;
}

// A reply of the expected length with the start byte counts; its data bytes are copied as
// the link copies them.
bool ProbeLink::command(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                        int copyFlag, uint8_t *replyData) {
    ProbeLink &link = *current;
    // With Refusals at 2, the matching call and the one after it are refused, whatever command the
    // second carries.
    if (link.RefusalsFrom == command)
        link.RefusalsFrom = 0;
    if (link.Silent || (link.Refusals > 0 && link.RefusalsFrom == 0)) {
        if (link.Refusals > 0)
            --link.Refusals;
        ++link.Unanswered;
        return false;
    }
    if (link.probe_.state() == probe::RunState::Running)
        link.probe_.advance(link.CyclesPerExchange);
    link.probe_.feed(request, static_cast<size_t>(requestLength));
    const std::vector<uint8_t> reply = link.probe_.takeOutput();
    // Callers must expect at least one byte: the length test is what keeps reply[0] off an empty
    // reply.
    if (static_cast<int>(reply.size()) != replyLength || reply[0] != FrameStart) {
        ++link.Unanswered;
        return false;
    }
    link.Exchanged.push_back(command);
    if (copyFlag) {
        // Leaves out four bytes before the data and one after it: a 13-byte reply carries 8 data
        // bytes, a 6-byte reply 1, and the rest stays zero.
        const int available = std::max(0, replyLength - ReplyDataOffset - 1);
        std::fill(replyData, replyData + ReplyDataSize, 0);
        std::copy_n(reply.begin() + ReplyDataOffset, std::min(available, ReplyDataSize), replyData);
    }
    return true;
}
