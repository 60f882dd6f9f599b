#pragma once

#include "probe/probe.h"
#include "qbsim/lateness.h"
#include "qbsim/pacer.h"
#include "qbsim/uart_bridge.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <poll.h>

namespace qbsim {

struct ServeSettings {
    unsigned baud = 0;    // 0: unpaced
    uint64_t clockHz = 0; // 0: the target runs flat out
};

// Serves the probe on a non-blocking line: request bytes go in at the paced rate,
// replies come out at the paced rate, and the target runs in real time in between, its
// serial port on `uart`.
class Server {
  public:
    Server(int lineFd, probe::Probe &probe, const ServeSettings &settings, UartBridge &uart);

    // Serves until a signal arrives on signalFd. Answers the process's exit code.
    int run(int signalFd);
    // How late the paced bytes of both directions crossed the line.
    const Lateness &lateness() const { return lateness_; }

  private:
    using Clock = Pacer::Clock;
    struct TimedByte {
        Clock::time_point due;
        uint8_t byte;
    };

    bool readLine(Clock::time_point now);
    void feedDueBytes(Clock::time_point now);
    bool writeDueBytes(Clock::time_point now);
    void runTarget(Clock::time_point now);
    Clock::time_point nextWake(Clock::time_point now) const;
    std::optional<Clock::time_point> nextByteDue() const;
    // Waits for the descriptors or until `wake`; false when the wait failed.
    bool waitFor(pollfd *fds, int count, Clock::time_point wake);

    int fd_;
    probe::Probe &probe_;
    ServeSettings settings_;
    UartBridge &uart_;
    Pacer inbound_;
    Pacer outbound_;
    std::deque<TimedByte> received_;
    std::deque<TimedByte> sending_;
    bool writeBlocked_ = false;
    Clock::time_point lastByteFed_{};
    Clock::duration frameGap_;
    // Real-time accounting of the target: cycles granted since `runSince_`.
    Clock::time_point runSince_{};
    uint64_t cyclesGranted_ = 0;
    bool wasRunning_ = false;
    Lateness lateness_;
};

} // namespace qbsim
