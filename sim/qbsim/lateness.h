#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace qbsim {

// How late paced bytes crossed the line against their due times, kept as a histogram of
// whole microseconds so that a long run costs no memory.
class Lateness {
  public:
    struct Summary {
        uint64_t count = 0;
        unsigned medianUs = 0;
        unsigned highUs = 0; // the 99th percentile
    };
    static constexpr unsigned kCeilingUs = 10'000; // later than this counts as this

    void add(std::chrono::nanoseconds late);
    Summary summary() const;

  private:
    unsigned percentileUs(unsigned percent) const;

    std::array<uint64_t, kCeilingUs + 1> counts_{};
    uint64_t total_ = 0;
};

} // namespace qbsim
