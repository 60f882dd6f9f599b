// The thread that hands every received byte to the reply machine, in arrival order.
#pragma once

#include "platform/sys.h"

namespace serlink {

// Starts the thread unless it already runs; null when it could not be created.
platform::Thread *Dispatcher_Start();
// Asks the thread to end, forcing it after a bounded wait.
void Dispatcher_Stop();

} // namespace serlink
