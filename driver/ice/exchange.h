// One request frame exchanged with the probe under the retry rule.
#pragma once

#include <cstdint>
#include <initializer_list>

constexpr int ReplyDataSize = 8;
constexpr int ExchangeAttempts = 20;

struct ExchangeResult {
    bool Done = false;
    // The reply's data bytes when the copy flag was set and the exchange succeeded; zeros
    // otherwise, so that a failed read never passes off stale link data as the answer.
    uint8_t Data[ReplyDataSize] = {};
};

// Up to ExchangeAttempts calls of the link's Uart_ICE_Command, 1 ms apart; the first
// success ends the loop. With no link bound nothing is sent and the exchange fails.
ExchangeResult Exchange_Send(uint8_t command, const uint8_t *frame, int frameLength,
                             int replyLength, bool copy);
ExchangeResult Exchange_Send(uint8_t command, std::initializer_list<uint8_t> frame, int replyLength,
                             bool copy);
