#include "qbsim/lateness.h"

#include <algorithm>

namespace qbsim {

void Lateness::add(std::chrono::nanoseconds late) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(late).count();
    ++counts_[static_cast<unsigned>(std::clamp<int64_t>(us, 0, kCeilingUs))];
    ++total_;
}

unsigned Lateness::percentileUs(unsigned percent) const {
    // Nearest rank: the smallest value that at least `percent` of the bytes do not exceed.
    const uint64_t rank = (total_ * percent + 99) / 100 - 1;
    uint64_t seen = 0;
    for (unsigned us = 0; us <= kCeilingUs; ++us) {
        seen += counts_[us];
        if (seen > rank)
            return us;
    }
    return kCeilingUs;
}

Lateness::Summary Lateness::summary() const {
    if (total_ == 0)
        return {};
    return {total_, percentileUs(50), percentileUs(99)};
}

} // namespace qbsim
