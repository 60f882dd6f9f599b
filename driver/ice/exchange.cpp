/*
 * Sends a frame through the bound link, retrying until it is answered or the attempts run out, and
 * counts the exchanges that failed for good. Two running counters give both the total and the part
 * not yet reported, so reporting never resets the total.
 */
#include "driver/ice/exchange.h"

#include "driver/ice/link_binding.h"
#include "platform/sys.h"

namespace {
uint32_t unanswered = 0; // since the driver was loaded
uint32_t taken = 0;      // of those, already reported
} // namespace

ExchangeResult Exchange_Send(uint8_t command, const uint8_t *frame, int frameLength,
                             int replyLength, bool copy) {
    ExchangeResult result;
    const auto send = Link_Entry().Uart_ICE_Command;
    // Returns before the count: a missing link is a failed exchange but not an unanswered one.
    if (send == nullptr)
        return result;
    uint8_t data[ReplyDataSize] = {};
    for (int attempt = 0; attempt < ExchangeAttempts && !result.Done; ++attempt) {
        result.Done = send(command, frame, frameLength, replyLength, copy ? 1 : 0, data);
        if (!result.Done)
            platform::Sleep_Ms(1);
    }
    if (!result.Done)
        ++unanswered;
    if (result.Done && copy)
        for (int i = 0; i < ReplyDataSize; ++i)
            result.Data[i] = data[i];
    return result;
}

ExchangeResult Exchange_Send(uint8_t command, std::initializer_list<uint8_t> frame, int replyLength,
                             bool copy) {
    return Exchange_Send(command, frame.begin(), static_cast<int>(frame.size()), replyLength, copy);
}

uint32_t ICE_TakeUnanswered() {
    const uint32_t count = unanswered - taken;
    taken = unanswered;
    return count;
}

uint32_t ICE_UnansweredTotal() { return unanswered; }

void ICE_ForgiveUnanswered(uint32_t count) {
    // A request served inside another (the host re-entering) may have taken them already.
    const uint32_t pending = unanswered - taken;
    // Capped so that taken never passes unanswered, which would wrap the next difference to a huge
    // count. With 5 unanswered and 3 taken, forgiving 4 moves taken to 5, not 7.
    taken += count < pending ? count : pending;
}
