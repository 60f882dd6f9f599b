/*
 * Decides whether a configured fault strikes a reply, a flash request or a byte read back. A reply
 * passes the silence, drop, corruption and delay stages in that order, and the random ones share
 * one seeded generator, so the order of calls is part of what makes a run repeatable.
 */
#include "probe/faults.h"

#include <cstdio>

namespace probe {

FaultInjector::FaultInjector(const FaultSettings &settings)
    : settings_(settings), random_(settings.seed) {}

// A rate of 0 draws nothing from the generator, so switching one fault on shifts the draws of the
// others.
bool FaultInjector::chance(double rate) {
    // Raw generator output keeps a seed's faults the same with every standard library.
    return rate > 0 && random_() < rate * 4294967296.0;
}

std::optional<Reply> FaultInjector::apply(std::vector<uint8_t> reply,
                                          std::vector<std::string> &notes) {
    if (answered_ >= settings_.silentAfter) {
        notes.push_back("fault: silent");
        return std::nullopt;
    }
    ++answered_;
    char note[80];
    if (!reply.empty() && chance(settings_.dropRate)) {
        const std::size_t at = pick(reply.size());
        std::snprintf(note, sizeof note, "fault: dropped byte %zu (%02X)", at, reply[at]);
        notes.push_back(note);
        reply.erase(reply.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Tested again because a one-byte reply may just have lost its byte.
    if (!reply.empty() && chance(settings_.corruptRate)) {
        const std::size_t at = pick(reply.size());
        // The XOR mask lies in 1 to 255, so the byte is sure to change.
        const uint8_t changed = static_cast<uint8_t>(reply[at] ^ (1 + pick(255)));
        std::snprintf(note, sizeof note, "fault: corrupted byte %zu (%02X -> %02X)", at, reply[at],
                      changed);
        notes.push_back(note);
        reply[at] = changed;
    }
    Reply out{std::move(reply), 0};
    if (chance(settings_.delayRate)) {
        out.delayMs = settings_.delayMs;
        std::snprintf(note, sizeof note, "fault: delayed %u ms", out.delayMs);
        notes.push_back(note);
    }
    return out;
}

bool FaultInjector::mutes(FlashOperation operation) {
    const auto index = static_cast<std::size_t>(operation);
    ++seen_[index];
    // With muteFrom at 3, requests 1 and 2 pass and the third and later ones are ignored.
    return settings_.muteFrom[index] != 0 && seen_[index] >= settings_.muteFrom[index];
}

uint8_t FaultInjector::readBack(uint16_t address, uint8_t content) const {
    return settings_.flashDiffersAt == address ? static_cast<uint8_t>(~content) : content;
}

} // namespace probe
