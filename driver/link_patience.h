// Waiting out a link that refuses exchanges: after a lost reply the link refuses every call
// until its worker has waited out its own 3 s time-out, so an operation that must reach the
// probe is repeated for a little longer than that before the driver gives up.
#pragma once

#include "driver/answer_watch.h"
#include "platform/sys.h"

#include <cstdint>

// How long Link_Patiently repeats an operation; tests shorten it.
extern uint32_t Link_RecoveryMs;
constexpr uint32_t Link_RetryPauseMs = 50;

// Repeats op (which answers true when done) until it is done or Link_RecoveryMs have
// passed. Refusals that end in success are no failure and are not reported.
template <typename Operation> bool Link_Patiently(Operation op) {
    const AnswerWatch watch;
    const uint64_t deadline = platform::Clock_Ms() + Link_RecoveryMs;
    for (;;) {
        if (op()) {
            ICE_ForgiveUnanswered(watch.Unanswered());
            return true;
        }
        if (platform::Clock_Ms() >= deadline)
            return false;
        platform::Sleep_Ms(Link_RetryPauseMs);
    }
}
