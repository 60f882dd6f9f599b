#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace probe {

// The flash download's operations, each of which can be left unanswered.
enum class FlashOperation { Stop, Erase, Page, Write, Done, Read };
inline constexpr std::size_t kFlashOperations = 6;

// Wire faults on request; one seed makes a run reproducible.
struct FaultSettings {
    uint32_t seed = 1;
    double dropRate = 0;    // chance per reply that one of its bytes goes missing
    double corruptRate = 0; // chance per reply that one of its bytes is changed
    double delayRate = 0;   // chance per reply that it is held back for delayMs
    unsigned delayMs = 600;
    // Replies sent before the probe falls silent for good.
    uint64_t silentAfter = std::numeric_limits<uint64_t>::max();
    // Per operation: the occurrence (counted from 1) from which it is ignored; 0 never.
    std::array<uint64_t, kFlashOperations> muteFrom{};
    // A code address whose byte reads back inverted.
    std::optional<uint16_t> flashDiffersAt{};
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
    // Counts one more request of the operation; true when it is to be ignored.
    bool mutes(FlashOperation operation);
    // The byte a code read answers for the cell's content.
    uint8_t readBack(uint16_t address, uint8_t content) const;

  private:
    bool chance(double rate);
    std::size_t pick(std::size_t count) { return random_() % count; }

    FaultSettings settings_;
    std::mt19937 random_;
    uint64_t answered_ = 0;
    std::array<uint64_t, kFlashOperations> seen_{};
};

} // namespace probe
