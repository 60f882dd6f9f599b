// Times register-read exchanges through the link's exported command call and reports the
// median against the wire time of the twelve bytes each one moves, and how many requests
// were lost on the way.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace linkbench {

using CommandFn = bool (*)(uint8_t, const uint8_t *, int, int, int, uint8_t *);
using Clock = std::chrono::steady_clock;

constexpr int Baud = 115200;
constexpr int Exchanges = 2000;
// A call that fails only after the caller's 500 ms wait had its request or reply lost; one
// that fails sooner was refused while the link was still busy.
constexpr auto LostAfter = std::chrono::milliseconds(400);
// The link refuses calls until a worker whose reply never came gives up (3 s).
constexpr auto RecoveryLimit = std::chrono::milliseconds(5000);

inline double wireTimeUs() { return 12 * 10 * 1e6 / Baud; }

struct Figures {
    double MedianUs = 0; // over the exchanges answered at the first attempt
    int Lost = 0;        // exchanges with an attempt that went unanswered
    int Refused = 0;     // exchanges with an attempt refused as busy
    int Unanswered = 0;  // exchanges not answered even after the link recovered
};

inline Figures timeExchanges(CommandFn command) {
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < Exchanges; ++i) {
        const uint8_t request[] = {0x0F, 0x41, static_cast<uint8_t>(i), 0x01, 0x00, 0xFF};
        uint8_t data[8];
        auto start = Clock::now();
        if (command(32, request, 6, 6, 1, data)) {
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            continue;
        }
        bool lost = Clock::now() - start >= LostAfter;
        bool answered = false;
        while (!answered && Clock::now() - start < RecoveryLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            auto attempt = Clock::now();
            answered = command(32, request, 6, 6, 1, data);
            lost = lost || (!answered && Clock::now() - attempt >= LostAfter);
        }
        ++(lost ? figures.Lost : figures.Refused);
        if (!answered)
            ++figures.Unanswered;
    }
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        figures.MedianUs = times[times.size() / 2];
    }
    return figures;
}

inline int report(const char *build, const Figures &figures) {
    std::printf("%s: median exchange %.0f us, wire time %.0f us, ratio %.2f; "
                "of %d exchanges %d lost a request or reply, %d were refused as busy",
                build, figures.MedianUs, wireTimeUs(), figures.MedianUs / wireTimeUs(), Exchanges,
                figures.Lost, figures.Refused);
    if (figures.Unanswered)
        std::printf(", %d never answered", figures.Unanswered);
    std::printf("\n");
    return figures.Unanswered == Exchanges ? 1 : 0;
}

} // namespace linkbench
