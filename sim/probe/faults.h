#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace probe {

// Wire faults on request; one seed makes a run reproducible.
struct FaultSettings {
    uint32_t seed = 1;
    double dropRate = 0;    // chance per reply that one of its bytes goes missing
    double corruptRate = 0; // chance per reply that one of its bytes is changed
    double delayRate = 0;   // chance per reply that it is held back for delayMs
    unsigned delayMs = 600;
    // Replies sent before the probe falls silent for good.
    uint64_t silentAfter = std::numeric_limits<uint64_t>::max();
};

struct Reply {
    std::vector<uint8_t> bytes;
    unsigned delayMs = 0;
};

class FaultInjector {
  public:
    explicit FaultInjector(const FaultSettings &settings);

    // Answers what goes on the wire for a reply, or nothing when the probe stays silent.
    // Describes every fault applied in `notes`.
    std::optional<Reply> apply(std::vector<uint8_t> reply, std::vector<std::string> &notes);

  private:
    bool chance(double rate);
    std::size_t pick(std::size_t count) { return random_() % count; }

    FaultSettings settings_;
    std::mt19937 random_;
    uint64_t answered_ = 0;
};

} // namespace probe
