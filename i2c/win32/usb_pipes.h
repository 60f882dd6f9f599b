// The bridge's write pipe "PIPE00" and read pipe "PIPE01", opened for one exchange at a
// time. Every transfer is overlapped and bounded in time: a bridge that stops answering
// fails the operation instead of holding the caller's thread, and with it the host, for good.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Generous: a 64-byte packet takes well under a millisecond on the bus.
constexpr DWORD UsbPipes_TransferLimitMs = 1000;

class UsbPipes {
  public:
    explicit UsbPipes(DWORD transferLimitMs = UsbPipes_TransferLimitMs)
        : transferLimitMs_(transferLimitMs) {}
    ~UsbPipes() { Close(); }
    UsbPipes(const UsbPipes &) = delete;
    UsbPipes &operator=(const UsbPipes &) = delete;

    // The pipes lie below the device path, which ends with "\".
    void SetDevicePath(const std::string &devicePath);
    // True only when both pipes opened; otherwise neither stays open.
    bool Open();
    bool Write(const uint8_t *data, size_t count);
    bool Read(uint8_t *buffer, size_t count);
    void Close();

  private:
    DWORD transferLimitMs_;
    std::string writePath_;
    std::string readPath_;
    HANDLE writePipe_ = INVALID_HANDLE_VALUE;
    HANDLE readPipe_ = INVALID_HANDLE_VALUE;
    HANDLE transferDone_ = nullptr;
};
