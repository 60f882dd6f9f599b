// Times register-read exchanges through the link's exported command call and reports the
// median against the wire time of the twelve bytes each one moves, with the attempts that
// timed out or were refused. The requests it sent are counted, so that the probe's count of
// received bytes shows any request lost on the way.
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
constexpr int RequestBytes = 6;
// An attempt that fails only after the caller's 500 ms wait sent its request; one that
// fails sooner was refused, unsent, while the link was still busy.
constexpr auto TimedOutAfter = std::chrono::milliseconds(400);
// The link refuses calls until a worker whose reply never came gives up (3 s).
constexpr auto RecoveryLimit = std::chrono::milliseconds(5000);

inline double wireTimeUs() { return 12 * 10 * 1e6 / Baud; }

struct Figures {
    double MedianUs = 0; // over the exchanges answered at the first attempt
    int Sent = 0;        // requests that went to the port
    int TimedOut = 0;    // attempts whose reply did not come in time
    int Refused = 0;     // attempts refused as busy
    int Unanswered = 0;  // exchanges not answered even after the link recovered
};

// One attempt, counted; true when answered.
inline bool attempt(CommandFn command, const uint8_t *request, Figures &figures) {
    uint8_t data[8];
    auto start = Clock::now();
    if (command(32, request, RequestBytes, 6, 1, data)) {
        ++figures.Sent;
        return true;
    }
    bool timedOut = Clock::now() - start >= TimedOutAfter;
    ++(timedOut ? figures.TimedOut : figures.Refused);
    figures.Sent += timedOut ? 1 : 0;
    return false;
}

inline Figures timeExchanges(CommandFn command) {
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < Exchanges; ++i) {
        const uint8_t request[] = {0x0F, 0x41, static_cast<uint8_t>(i), 0x01, 0x00, 0xFF};
        auto start = Clock::now();
        if (attempt(command, request, figures)) {
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            continue;
        }
        bool answered = false;
        while (!answered && Clock::now() - start < RecoveryLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            answered = attempt(command, request, figures);
        }
        if (!answered)
            ++figures.Unanswered;
    }
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        figures.MedianUs = times[times.size() / 2];
    }
    return figures;
}

inline int report(const char *build, const Figures &figures, double goal) {
    std::printf("%s: median %.0f us, floor (wire time) %.0f us, ratio %.2f (goal at most %.2f)\n",
                build, figures.MedianUs, wireTimeUs(), figures.MedianUs / wireTimeUs(), goal);
    std::printf("%s: %d exchanges, %d requests sent (%d bytes), %d attempts timed out, "
                "%d refused as busy, %d never answered\n",
                build, Exchanges, figures.Sent, figures.Sent * RequestBytes, figures.TimedOut,
                figures.Refused, figures.Unanswered);
    return figures.Unanswered == Exchanges ? 1 : 0;
}

} // namespace linkbench
