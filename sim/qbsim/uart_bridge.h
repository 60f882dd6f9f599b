#pragma once

#include "mcs51/serial_port.h"
#include "qbsim/uart_notices.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>

namespace qbsim {

// The program's serial port on a terminal. What the program sends goes out no faster
// than the program sent it, in real time at the target's crystal (at once with no
// crystal); what the terminal sends goes to the port, which puts it on its line at the
// program's rate.
class UartBridge {
  public:
    using Clock = std::chrono::steady_clock;

    // inputFd -1: nothing is ever received. What outputFd does not take at once is
    // dropped, as a line drops what nobody listens to.
    UartBridge(int inputFd, int outputFd, uint64_t clockHz, std::FILE *notices);

    // The descriptor to watch for input: -1 while the port still has bytes waiting, so
    // that the terminal's own buffer holds the rest.
    int inputToWatch(const mcs51::SerialPort &port) const;
    // The input is readable: its bytes go to the port.
    void readInput(mcs51::SerialPort &port);
    // Takes what the program sent and lost since the last call.
    void collect(mcs51::SerialPort &port, Clock::time_point now);
    void writeDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;

  private:
    struct TimedByte {
        Clock::time_point due;
        uint8_t byte;
    };

    Clock::time_point dueTime(uint64_t cycle, Clock::time_point now) const;

    int inputFd_;
    int outputFd_;
    uint64_t clockHz_;
    std::FILE *messages_;
    UartNotices notices_;
    std::deque<TimedByte> pending_;
    Clock::time_point lastDue_{};
    uint64_t lastCycle_ = 0;
    uint64_t dropped_ = 0;
};

} // namespace qbsim
