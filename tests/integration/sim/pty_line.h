/*
 * Gives a test raw byte traffic over a terminal descriptor that it owns and closes. Both
 * constructors switch the terminal to raw mode, so bytes pass unaltered and without waiting for a
 * line end. A request and its reply go through one call that sends first and then collects under a
 * two-second deadline. A reply that does not arrive in full shows as a short result, which the
 * caller has to check.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One end of a serial line, raw: a pseudo-terminal that qbsim serves, or a pty pair.
class Line {
  public:
    explicit Line(const std::string &path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        makeRaw();
    }
    // Takes over the descriptor: the destructor closes it, so the caller must not.
    explicit Line(int fd) : fd_(fd) { makeRaw(); }
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;
    ~Line() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void send(const Bytes &bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Up to `count` bytes, as many as arrive within `limit`.
    Bytes receive(std::size_t count, std::chrono::milliseconds limit) {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count) {
            // The time left is worked out afresh on each turn, so a trickle of bytes cannot
            // stretch the wait past the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd poller{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0)
                break;
            uint8_t buffer[64];
            const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
    Bytes exchange(const Bytes &request, std::size_t replyLength) {
        send(request);
        return receive(replyLength, std::chrono::seconds(2));
    }

  private:
    void makeRaw() {
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    int fd_;
};
