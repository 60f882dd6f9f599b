// The reply machine: every received byte is collected and judged by the rule that the
// current command id selects.
#pragma once

#include <cstdint>

namespace serlink {

// -1 when the byte is refused, 0 otherwise. Runs on the dispatcher thread.
int FeedReplyByte(uint8_t byte, int port);

} // namespace serlink
