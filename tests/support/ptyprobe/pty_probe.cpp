/*
 * Plays the far end of a serial line on a pseudo-terminal. The constructor opens the pair and
 * starts a thread in serve, which reads from the master side, stores the bytes in received_ under
 * the mutex and offers the growing frame to the script after each byte. A reply from the script
 * starts a new frame and is written back at the line's pace. Stop wakes the thread through a pipe
 * and joins it, which the destructor does before closing the descriptors.
 */
#include "pty_probe.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qbtest {

PtyProbe::PtyProbe(ProbeScript script, int baud) : script_(std::move(script)), baud_(baud) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slavePath_ = ptsname(master_);
    // Keeping the slave open stops the master from seeing a hangup when a client closes its end,
    // and lets the raw settings outlast that client.
    slaveKeeper_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    tcgetattr(slaveKeeper_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slaveKeeper_, TCSANOW, &raw);
    if (pipe(wake_) != 0)
        throw std::runtime_error("no pipe");
    thread_ = std::thread([this] { serve(); });
}

PtyProbe::~PtyProbe() {
    Stop();
    for (int fd : {master_, slaveKeeper_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

void PtyProbe::Stop() {
    // Makes a second call harmless, as when the destructor follows an explicit Stop.
    if (!thread_.joinable())
        return;
    [[maybe_unused]] ssize_t n = write(wake_[1], "x", 1);
    thread_.join();
}

Bytes PtyProbe::Received() const {
    std::lock_guard guard(mutex_);
    return received_;
}

namespace {

// Sleeps, then spins the last stretch: a virtual machine's timer wakes tens of
// microseconds late, which at 115200 baud is a third of a byte.
void waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::this_thread::sleep_until(deadline - std::chrono::microseconds(150));
    while (std::chrono::steady_clock::now() < deadline) {
    }
}

} // namespace

std::chrono::steady_clock::duration PtyProbe::byteTime() const {
    // Ten bits per byte, counting start and stop bits: 115200 baud gives 86805 ns. Zero baud turns
    // the pacing off.
    return std::chrono::nanoseconds(baud_ > 0 ? 10'000'000'000ull / baud_ : 0);
}

void PtyProbe::serve() {
    Bytes frame;
    for (;;) {
        bool held = held_.load();
        // While held, input stays queued in the terminal and the 1 ms timeout rechecks the flag.
        // The wake pipe is watched either way, so Stop works during a hold.
        pollfd fds[2] = {{master_, static_cast<short>(held ? 0 : POLLIN), 0},
                         {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, held ? 1 : -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (held)
            continue;
        uint8_t chunk[256];
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Bytes written together reach the far end one byte time apart; deadlines are
        // absolute so that oversleeping does not add up.
        auto arrival = std::chrono::steady_clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            arrival += byteTime();
            if (baud_ > 0)
                waitUntil(arrival);
            {
                std::lock_guard guard(mutex_);
                received_.push_back(chunk[i]);
            }
            frame.push_back(chunk[i]);
            std::optional<Bytes> reply = script_(frame);
            if (!reply)
                continue;
            // An empty reply also ends the frame: its bytes are dropped and nothing is sent.
            frame.clear();
            auto sent = std::chrono::steady_clock::now();
            for (uint8_t b : *reply) {
                sent += byteTime();
                if (baud_ > 0)
                    waitUntil(sent);
                [[maybe_unused]] ssize_t w = write(master_, &b, 1);
            }
        }
    }
}

std::optional<Bytes> EchoScript(const Bytes &frame) {
    // An FF ends the frame only from the sixth byte on, so the one in 00 FF 55 does not cut it
    // short.
    if (frame.size() < 6 || frame.back() != 0xFF)
        return std::nullopt;
    if (frame[0] != 0x0F) {
        // Only a probe woken by 00 FF answers the chip tag; anything else is swallowed.
        bool wokenTag =
            frame.size() > 3 && frame[0] == 0x00 && frame[1] == 0xFF && frame[2] == 0x55;
        return wokenTag ? Bytes{0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFF} : Bytes{};
    }
    uint8_t address = frame[2];
    // For command 01 and address 10 the reply is 0F 81 10 01 B5 FF, since 10 xor A5 is B5.
    return Bytes{0x0F, static_cast<uint8_t>(frame[1] | 0x80), address,
                 0x01, static_cast<uint8_t>(address ^ 0xA5),  0xFF};
}

} // namespace qbtest
