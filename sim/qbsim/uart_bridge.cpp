/*
 * Moves bytes between the program's serial port and a pair of descriptors. collect() takes what
 * the program sent, gives each byte a due time from the cycle it was sent in and queues it;
 * writeDue() writes those that have come due, and nextDue() tells the serving loop when to come
 * back. Input is watched only while the port has nothing waiting, and stops for good at its end or
 * on a read error.
 */
#include "qbsim/uart_bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace qbsim {

UartBridge::UartBridge(int inputFd, int outputFd, uint64_t clockHz, std::FILE *notices)
    : inputFd_(inputFd), outputFd_(outputFd), clockHz_(clockHz), messages_(notices),
      notices_(notices) {}

int UartBridge::inputToWatch(const mcs51::SerialPort &port) const {
    return port.waiting() == 0 ? inputFd_ : -1;
}

void UartBridge::readInput(mcs51::SerialPort &port) {
    uint8_t buffer[256];
    const ssize_t got = read(inputFd_, buffer, sizeof buffer);
    if (got > 0) {
        for (ssize_t i = 0; i < got; ++i)
            port.deliver(buffer[i]);
        return;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got < 0)
        std::fprintf(messages_, "qbsim: uart: reading the terminal failed: %s\n",
                     std::strerror(errno));
    inputFd_ = -1; // the end of the input: the program receives nothing more
}

// At 12 MHz a byte sent 960 cycles after the last falls due 960 us after it, or now if that has
// passed. A gap of a second or more is not waited for; a cycle count that went back wraps to a
// huge gap and goes the same way.
UartBridge::Clock::time_point UartBridge::dueTime(uint64_t cycle, Clock::time_point now) const {
    if (clockHz_ == 0)
        return now;
    // The byte follows the one before by as much real time as the program took.
    const long double seconds = static_cast<long double>(cycle - lastCycle_) * 12 / clockHz_;
    if (seconds >= 1)
        return now;
    const auto gap =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<long double>(seconds));
    return std::max(now, lastDue_ + gap);
}

void UartBridge::collect(mcs51::SerialPort &port, Clock::time_point now) {
    for (const mcs51::SentByte &sent : port.takeSent()) {
        // dueTime() needs the previous byte's cycle and due time, so lastCycle_ moves on only
        // afterwards.
        lastDue_ = dueTime(sent.cycle, now);
        lastCycle_ = sent.cycle;
        pending_.push_back({lastDue_, sent.value});
    }
    notices_.report(port);
}

void UartBridge::writeDue(Clock::time_point now) {
    std::vector<uint8_t> due;
    while (!pending_.empty() && pending_.front().due <= now) {
        due.push_back(pending_.front().byte);
        pending_.pop_front();
    }
    if (due.empty())
        return;
    ssize_t written;
    do
        written = write(outputFd_, due.data(), due.size());
    while (written < 0 && errno == EINTR);
    const std::size_t taken = written < 0 ? 0 : static_cast<std::size_t>(written);
    // The first loss is announced once; the total follows when a later write takes all its bytes.
    if (taken < due.size()) {
        if (dropped_ == 0)
            std::fprintf(messages_, "qbsim: uart: the terminal takes no more; what the program "
                                    "sends is dropped until it does\n");
        dropped_ += due.size() - taken;
    } else if (dropped_ != 0) {
        std::fprintf(messages_, "qbsim: uart: %llu bytes were dropped\n",
                     static_cast<unsigned long long>(dropped_));
        dropped_ = 0;
    }
}

std::optional<UartBridge::Clock::time_point> UartBridge::nextDue() const {
    if (pending_.empty())
        return std::nullopt;
    return pending_.front().due;
}

} // namespace qbsim
