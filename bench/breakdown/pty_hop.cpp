/*
 * Bounces single bytes between the two ends of a pty, with a thread echoing on the slave side, and
 * halves each round trip to get one hop. Both sides take the same 500 turns, so the echo thread
 * runs out of work with the timing loop and can be joined before the descriptors are closed.
 */
#include "pty_hop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Bounces = 500;

// A poll that fails or sees nothing for a second ends the wait with 0, so a lost byte slows the
// run instead of stopping it.
uint8_t awaitByte(int fd) {
    pollfd in{fd, POLLIN, 0};
    uint8_t byte = 0;
    while (poll(&in, 1, 1000) == 1 && read(fd, &byte, 1) != 1) {
    }
    return byte;
}

} // namespace

double PtyHop_MedianUs() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(master);
        return -1;
    }
    // Without raw mode the terminal would hold input back until a newline and treat some values as
    // control characters, and the bytes sent run through all of 0 to 255.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    std::thread echo([slave] {
        for (int i = 0; i < Bounces; ++i) {
            const uint8_t byte = awaitByte(slave);
            [[maybe_unused]] const ssize_t n = write(slave, &byte, 1);
        }
    });
    std::vector<double> hops;
    for (int i = 0; i < Bounces; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        const auto start = std::chrono::steady_clock::now();
        [[maybe_unused]] const ssize_t n = write(master, &byte, 1);
        awaitByte(master);
        hops.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count() /
            2);
    }
    echo.join();
    close(slave);
    close(master);
    // Puts just the element at index 250 in its sorted place, which is all a median needs; a few
    // slow wake-ups do not shift it.
    std::nth_element(hops.begin(), hops.begin() + Bounces / 2, hops.end());
    return hops[Bounces / 2];
}
