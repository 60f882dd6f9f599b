// Where one register-read exchange's time goes, step by step, from the marks the link notes
// as it works: medians over many exchanges, against the wire time of the bytes.
#pragma once

#include "serlink/exchange_marks.h"
#include "serlink/exports.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace breakdown {

using serlink::ExchangeMark;

constexpr int Baud = 115200;
constexpr int Exchanges = 500;
constexpr double ByteUs = 10 * 1e6 / Baud;

struct Step {
    const char *Name;
    ExchangeMark From;
    ExchangeMark To;
    double FloorUs; // what the wire alone takes in this step
};

// The request's six bytes and the reply's six cross the wire between the write and the last
// reply byte; the first reply byte can come no sooner than seven byte times after the write.
constexpr Step Steps[] = {
    {"worker start (or wake-up)", ExchangeMark::CallerStart, ExchangeMark::WorkerStarted, 0},
    {"queueing (worker to monitor)", ExchangeMark::WorkerStarted, ExchangeMark::MonitorWoke, 0},
    {"the monitor's write", ExchangeMark::MonitorWoke, ExchangeMark::RequestWritten, 0},
    {"wire and probe to the first reply byte", ExchangeMark::RequestWritten,
     ExchangeMark::FirstReplyByte, 7 * ByteUs},
    {"the rest of the reply", ExchangeMark::FirstReplyByte, ExchangeMark::LastReplyByte,
     5 * ByteUs},
    {"the dispatcher's wake-up", ExchangeMark::LastReplyByte, ExchangeMark::ReplyAccepted, 0},
    {"reply event to the worker", ExchangeMark::ReplyAccepted, ExchangeMark::WorkerWoke, 0},
    {"done event to the caller", ExchangeMark::WorkerWoke, ExchangeMark::CallerReturn, 0},
};
constexpr int StepCount = sizeof Steps / sizeof Steps[0];

inline double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Runs the exchanges on an open port and prints the breakdown; false when none succeeded.
inline bool run(const char *build) {
    std::vector<double> stepUs[StepCount];
    std::vector<double> totalUs;
    for (int i = 0; i < Exchanges; ++i) {
        const uint8_t request[] = {0x0F, 0x41, static_cast<uint8_t>(i), 0x01, 0x00, 0xFF};
        uint8_t data[8];
        const auto start = std::chrono::steady_clock::now();
        const bool answered = Uart_ICE_Command(32, request, 6, 6, 1, data);
        const auto end = std::chrono::steady_clock::now();
        if (!answered) {
            // A lost reply keeps the link busy for its worker's 3 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(3200));
            continue;
        }
        totalUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        for (int s = 0; s < StepCount; ++s) {
            const int64_t from = serlink::Marks_SinceStart(Steps[s].From);
            const int64_t to = serlink::Marks_SinceStart(Steps[s].To);
            if (from >= 0 && to >= 0)
                stepUs[s].push_back(static_cast<double>(to - from) / 1000);
        }
    }
    if (totalUs.empty())
        return false;
    std::printf("%s: where one 6+6-byte exchange's time goes (medians of %zu exchanges)\n", build,
                totalUs.size());
    for (int s = 0; s < StepCount; ++s) {
        const double us = median(stepUs[s]);
        if (Steps[s].FloorUs > 0)
            std::printf("  %-40s %8.0f us (wire %4.0f us, beyond it %5.0f us)\n", Steps[s].Name, us,
                        Steps[s].FloorUs, us - Steps[s].FloorUs);
        else
            std::printf("  %-40s %8.0f us\n", Steps[s].Name, us);
    }
    const double total = median(totalUs);
    std::printf("  %-40s %8.0f us (wire %4.0f us, ratio %.2f)\n", "call to return", total,
                12 * ByteUs, total / (12 * ByteUs));
    return true;
}

} // namespace breakdown
