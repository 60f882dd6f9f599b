// One thread that runs the exchanges of an open port, woken per exchange: under Wine,
// starting a thread per exchange costs milliseconds.
#pragma once

#include "platform/sys.h"

namespace serlink {

// Starts the thread unless it runs; false when it could not be created. Never call it
// under the loader lock.
bool Worker_Start(platform::ThreadMain exchange);
// Asks the thread to end once its exchange is over and waits a bounded time for its flag,
// never for its exit.
void Worker_Stop();
// Has the thread run one exchange; false when no thread runs. The caller guarantees that
// no exchange is in flight (the busy flag is clear).
bool Worker_Wake();
// True when the thread was started and the system has ended it since.
bool Worker_HasEnded();

} // namespace serlink
