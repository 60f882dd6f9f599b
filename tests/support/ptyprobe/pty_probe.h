// A scripted stand-in for the emulator probe on the master side of a pseudo-terminal:
// it collects request bytes, and whenever the script says a frame is complete, answers.
// Optionally paces both directions at a baud rate (10 bits a byte), like a real line.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qbtest {

using Bytes = std::vector<uint8_t>;
// Called after every received byte with the bytes of the frame so far; a reply (possibly
// empty) ends the frame.
using ProbeScript = std::function<std::optional<Bytes>(const Bytes &frame)>;

class PtyProbe {
  public:
    explicit PtyProbe(ProbeScript script, int baud = 0);
    ~PtyProbe();
    PtyProbe(const PtyProbe &) = delete;
    PtyProbe &operator=(const PtyProbe &) = delete;

    const std::string &SlavePath() const { return slavePath_; }
    // Every byte that reached the probe, in order.
    Bytes Received() const;
    // While held the probe reads nothing, so what the link writes waits in the pty.
    void Hold(bool held) { held_.store(held); }
    void Stop();

  private:
    void serve();
    std::chrono::steady_clock::duration byteTime() const;

    ProbeScript script_;
    int baud_;
    int master_ = -1;
    int slaveKeeper_ = -1; // keeps the pty alive while the link closes and reopens it
    int wake_[2] = {-1, -1};
    std::string slavePath_;
    mutable std::mutex mutex_;
    Bytes received_;
    std::atomic<bool> held_{false};
    std::thread thread_;
};

// The frame rule of the standalone probe: a frame ends with 0xFF once it has six bytes. A
// frame that starts with 0x0F is answered with its operation's bit 7 set and the address
// XOR 0xA5 as data; the chip tag only when the wake-up bytes 00 FF came right before it.
std::optional<Bytes> EchoScript(const Bytes &frame);

} // namespace qbtest
