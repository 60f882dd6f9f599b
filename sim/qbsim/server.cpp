/*
 * Runs the simulation in one thread: a pass of the loop gives the target its cycles, feeds the
 * probe the request bytes that have come due, writes the reply bytes that have come due, and
 * sleeps until the next deadline or descriptor event. Bytes read from the line get a due time from
 * the inbound pacer and wait in received_; replies get theirs from the outbound pacer and wait in
 * sending_. Both queues are therefore in time order, and the front entry tells the next deadline.
 */
#include "qbsim/server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace qbsim {

namespace {

using namespace std::chrono_literals;

// Machine cycles the target runs between two looks at the line when unthrottled.
constexpr uint64_t kFlatOutSlice = 200'000;
// Real-time slice while the target runs, and the longest stretch made up at once
// after the process was held up.
constexpr auto kRunTick = 1ms;
constexpr auto kMaxCatchUp = 100ms;
// A timed wait ends tens of microseconds late even with the timer slack at its least, a
// large part of a byte at 115200 baud: a paced byte's wait sleeps to this much before its
// due time and spins the rest.
constexpr auto kSpinMargin = 50us;

} // namespace

// frameGap_ reads inbound_, which the class declares earlier and so is built first; keep that
// order. At 115200 baud 20 byte times are 1.7 ms and the 50 ms floor applies; at 300 baud they are
// about 667 ms.
Server::Server(int lineFd, probe::Probe &probe, const ServeSettings &settings, UartBridge &uart)
    : fd_(lineFd), probe_(probe), settings_(settings), uart_(uart), inbound_(settings.baud),
      outbound_(settings.baud),
      // A frame whose next byte is this late is given up: its sender has moved on.
      frameGap_(std::max<Clock::duration>(50ms, inbound_.byteTime() * 20)) {}

int Server::run(int signalFd) {
    // The default slack of 50 us would be half a byte's time at 115200 baud.
    if (settings_.baud != 0)
        prctl(PR_SET_TIMERSLACK, 1);
    while (true) {
        const Clock::time_point now = Clock::now();
        runTarget(now);
        feedDueBytes(now);
        if (!writeDueBytes(now))
            return 1;
        uart_.writeDue(now);
        if (probe_.midFrame() && now - lastByteFed_ > frameGap_)
            probe_.abandonPartialFrame();

        // POLLOUT is asked for only while a write is blocked, since a writable line would
        // otherwise end the wait at once. An entry with descriptor -1 is ignored by poll.
        pollfd fds[3] = {{signalFd, POLLIN, 0},
                         {fd_, static_cast<short>(POLLIN | (writeBlocked_ ? POLLOUT : 0)), 0},
                         {uart_.inputToWatch(probe_.core().serial()), POLLIN, 0}};
        if (!waitFor(fds, 3, nextWake(now))) {
            std::fprintf(stderr, "qbsim: waiting on the line failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            [[maybe_unused]] const auto got = read(signalFd, &info, sizeof info);
            return 0;
        }
        if (fds[1].revents & POLLOUT)
            writeBlocked_ = false;
        // The wait may have been long, so arrivals are stamped with a fresh time, not the pass's
        // now. A hang-up is read too, as that read is what reports the closed line.
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !readLine(Clock::now()))
            return 1;
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR))
            uart_.readInput(probe_.core().serial());
    }
}

// Reads until the non-blocking descriptor has no more. A burst shares one arrival time and the
// pacer spreads it: on an idle line at 115200 baud, three bytes fall due about 87, 174 and 260 us
// later.
bool Server::readLine(Clock::time_point now) {
    uint8_t buffer[4096];
    while (true) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i)
                received_.push_back({inbound_.schedule(now), buffer[i]});
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        std::fprintf(stderr, "qbsim: the line was closed%s%s\n", got < 0 ? ": " : "",
                     got < 0 ? std::strerror(errno) : "");
        return false;
    }
}

void Server::feedDueBytes(Clock::time_point now) {
    std::vector<uint8_t> due;
    while (!received_.empty() && received_.front().due <= now) {
        if (settings_.baud != 0)
            lateness_.add(Clock::now() - received_.front().due);
        due.push_back(received_.front().byte);
        lastByteFed_ = received_.front().due;
        received_.pop_front();
    }
    if (due.empty())
        return;
    probe_.feed(due);
    for (probe::Reply &reply : probe_.takeReplies()) {
        // The delay counts from this pass; the outbound pacer then keeps a later reply behind an
        // earlier one even if its own delay is shorter.
        const Clock::time_point ready = now + std::chrono::milliseconds(reply.delayMs);
        for (const uint8_t byte : reply.bytes)
            sending_.push_back({outbound_.schedule(ready), byte});
    }
}

// Bytes stay in sending_ until write() has taken them. If 100 are due and 60 go, the other 40 stay
// in front and writeBlocked_ holds further writes back until poll reports POLLOUT.
bool Server::writeDueBytes(Clock::time_point now) {
    if (writeBlocked_)
        return true;
    std::vector<uint8_t> due;
    for (const TimedByte &entry : sending_) {
        if (entry.due > now)
            break;
        due.push_back(entry.byte);
    }
    if (due.empty())
        return true;
    const ssize_t written = write(fd_, due.data(), due.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            writeBlocked_ = true;
            return true;
        }
        std::fprintf(stderr, "qbsim: writing to the line failed: %s\n", std::strerror(errno));
        return false;
    }
    if (settings_.baud != 0) {
        const Clock::time_point sent = Clock::now();
        for (ssize_t i = 0; i < written; ++i)
            lateness_.add(sent - sending_[static_cast<std::size_t>(i)].due);
    }
    sending_.erase(sending_.begin(), sending_.begin() + written);
    writeBlocked_ = static_cast<std::size_t>(written) < due.size();
    return true;
}

void Server::runTarget(Clock::time_point now) {
    const bool running = probe_.state() == probe::RunState::Running;
    if (running && settings_.clockHz == 0) {
        probe_.advance(kFlatOutSlice);
    } else if (running) {
        const uint64_t cyclesPerSecond = settings_.clockHz / 12;
        // A new run starts its account at zero, so the time spent halted is not owed.
        if (!wasRunning_) {
            runSince_ = now;
            cyclesGranted_ = 0;
        }
        // Cycles are owed from the start of the run, not from the last pass, so fractions do not
        // add up to a drift: at 921,600 cycles a second, 1 ms owes 921 and 2 ms owe 1843, granting
        // 922 the second time.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - runSince_).count();
        const auto owed =
            static_cast<uint64_t>(static_cast<long double>(elapsed) * cyclesPerSecond / 1e9L);
        uint64_t due = owed - std::min(owed, cyclesGranted_);
        const uint64_t catchUpLimit = cyclesPerSecond * kMaxCatchUp / 1s;
        if (due > catchUpLimit) {
            // The process was held up: carry on from now rather than race to make it up.
            due = catchUpLimit;
            runSince_ = now;
            cyclesGranted_ = 0;
        } else {
            cyclesGranted_ = owed;
        }
        probe_.advance(due);
    }
    wasRunning_ = running;
    uart_.collect(probe_.core().serial(), now);
}

// Only a paced byte's deadline is spun for: one due in 300 us sleeps about 250 us and spins the
// rest, unless a descriptor is ready first. The wait is clamped at zero because ppoll rejects a
// negative timeout. An interrupted wait counts as a success, and the loop goes round again.
bool Server::waitFor(pollfd *fds, int count, Clock::time_point wake) {
    const auto byteDue = nextByteDue();
    const bool spin = byteDue && *byteDue == wake;
    const auto wait =
        std::max<Clock::duration>((spin ? wake - kSpinMargin : wake) - Clock::now(), 0ns);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{static_cast<time_t>(nanos / 1'000'000'000),
                           static_cast<long>(nanos % 1'000'000'000)};
    const int ready = ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0 && spin)
        while (Clock::now() < wake) {
        }
    return true;
}

// waitFor() compares this with nextWake()'s answer for equality, so both must leave out sending_
// on the same condition.
std::optional<Pacer::Clock::time_point> Server::nextByteDue() const {
    if (settings_.baud == 0)
        return std::nullopt;
    std::optional<Clock::time_point> due;
    if (!received_.empty())
        due = received_.front().due;
    if (!sending_.empty() && !writeBlocked_)
        due = due ? std::min(*due, sending_.front().due) : sending_.front().due;
    return due;
}

Pacer::Clock::time_point Server::nextWake(Clock::time_point now) const {
    Clock::time_point wake = now + 1h;
    if (probe_.state() == probe::RunState::Running)
        wake = settings_.clockHz == 0 ? now : now + kRunTick;
    if (!received_.empty())
        wake = std::min(wake, received_.front().due);
    // A blocked queue's front is already overdue and would turn the wait into a busy loop; POLLOUT
    // ends that wait instead.
    if (!sending_.empty() && !writeBlocked_)
        wake = std::min(wake, sending_.front().due);
    // run() gives a frame up only once the gap is exceeded, so the wake is set 1 ms past it.
    if (probe_.midFrame())
        wake = std::min(wake, lastByteFed_ + frameGap_ + 1ms);
    if (const auto uartDue = uart_.nextDue())
        wake = std::min(wake, *uartDue);
    return wake;
}

} // namespace qbsim
