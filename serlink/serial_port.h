// The process's one COM port: opened with fixed line settings, all I/O done by a monitor
// thread that posts every received byte to an owner thread. The device calls live in a
// Win32 and a POSIX backend (port_backend.h); the thread handling here is shared.
#pragma once

#include "platform/sys.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace serlink {

// Thread message carrying one received byte (first) and the port number (second).
constexpr uint32_t MSG_RX_BYTE = 0x400 + 7;

struct PortImpl;

class SerialPort {
  public:
    SerialPort();
    virtual ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    bool Open(platform::Thread *owner, int port, int baud, char parity, int dataBits, int stopBits,
              uint32_t eventMask, int writeBufferSize);
    bool StartMonitor();
    bool Close();
    // Copies the bytes for the monitor to send; refuses what the buffer cannot hold.
    bool QueueWrite(const uint8_t *bytes, int length);
    void ReportError(const char *operation);

    int Port() const { return port_; }
    int Baud() const { return baud_; }

    // For the backend's monitor thread.
    void MarkMonitorAlive(bool alive) { monitorAlive_.store(alive ? 1 : 0); }
    void PostReceived(uint8_t byte);
    const uint8_t *WriteBuffer() const { return writeBuffer_.data(); }
    int PendingWriteLength() const { return pendingWrite_.load(); }

  private:
    // Asks the monitor to end and waits a bounded time; true when it ended.
    bool StopMonitor();

    platform::Thread *monitor_ = nullptr;
    int port_ = 0;
    int baud_ = 0;
    std::atomic<int> monitorAlive_{0};
    platform::Thread *owner_ = nullptr;
    std::vector<uint8_t> writeBuffer_;
    std::atomic<int> pendingWrite_{0};
    PortImpl *impl_;
};

} // namespace serlink
