// When each step of the latest exchange happened, so that a benchmark can tell where its
// time goes. Noting a mark costs one clock reading.
#pragma once

#include <cstdint>

namespace serlink {

enum class ExchangeMark {
    CallerStart,    // the exchange begins on the caller's thread
    WorkerStarted,  // the worker runs
    MonitorWoke,    // the monitor takes up the queued request
    RequestWritten, // the request is in the port's hands
    FirstReplyByte, // the monitor has read the first byte after the request
    LastReplyByte,  // ... and the latest one
    ReplyAccepted,  // the dispatcher accepted the reply
    WorkerWoke,     // the worker saw the reply event
    CallerReturn,   // the caller's wait is over
    Count
};

// Starts a new exchange's record: every later mark is cleared.
void Marks_Begin();
void Marks_Note(ExchangeMark mark);
// Nanoseconds since CallerStart; negative when the mark was not reached.
int64_t Marks_SinceStart(ExchangeMark mark);

} // namespace serlink
