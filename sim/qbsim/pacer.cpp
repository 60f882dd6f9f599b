/*
 * Spaces bytes along one serial line by remembering when the last one finished: at 115200 baud
 * each takes 86,805 ns, the division rounding down.
 */
#include "qbsim/pacer.h"

#include <algorithm>

namespace qbsim {

Pacer::Pacer(unsigned baud)
    : byteTime_(baud == 0 ? Clock::duration::zero()
                          : std::chrono::duration_cast<Clock::duration>(
                                std::chrono::nanoseconds(10'000'000'000ULL / baud))) {}

Pacer::Clock::time_point Pacer::schedule(Clock::time_point ready) {
    lastDone_ = std::max(ready, lastDone_) + byteTime_;
    return lastDone_;
}

} // namespace qbsim
