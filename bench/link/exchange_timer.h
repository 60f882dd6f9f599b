// Times register-read exchanges through the link's exported command call and reports the
// median against the wire time of the twelve bytes each one moves.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace linkbench {

using CommandFn = bool (*)(uint8_t, const uint8_t *, int, int, int, uint8_t *);

constexpr int Baud = 115200;
constexpr int Exchanges = 200;

inline double wireTimeUs() { return 12 * 10 * 1e6 / Baud; }

struct Figures {
    double MedianUs = 0; // over the exchanges that were answered
    int Unanswered = 0;  // exchanges that failed all 20 attempts
};

inline Figures timeExchanges(CommandFn command) {
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < Exchanges; ++i) {
        const uint8_t request[] = {0x0F, 0x41, static_cast<uint8_t>(i), 0x01, 0x00, 0xFF};
        uint8_t data[8];
        auto start = std::chrono::steady_clock::now();
        bool ok = false;
        for (int attempt = 0; attempt < 20 && !ok; ++attempt)
            ok = command(32, request, 6, 6, 1, data);
        auto end = std::chrono::steady_clock::now();
        if (!ok) {
            ++figures.Unanswered;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        figures.MedianUs = times[times.size() / 2];
    }
    return figures;
}

inline int report(const char *build, const Figures &figures) {
    std::printf("%s: median exchange %.0f us, wire time %.0f us, ratio %.2f", build,
                figures.MedianUs, wireTimeUs(), figures.MedianUs / wireTimeUs());
    if (figures.Unanswered)
        std::printf(" (%d of %d unanswered)", figures.Unanswered, Exchanges);
    std::printf("\n");
    return figures.Unanswered == Exchanges ? 1 : 0;
}

} // namespace linkbench
