/*
 * Runs single read and write transfers over two overlapped pipe handles. The device path must be
 * set before the pipes are opened, and both pipes must be open before any data moves. Reads and
 * writes share one event and one wait routine, so an object serves one transfer at a time.
 */
#include "usb_pipes.h"

namespace {

// CreateFileA reports failure as INVALID_HANDLE_VALUE and CreateEventA as null, so both count as
// closed.
bool IsOpen(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

HANDLE OpenPipe(const std::string &path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

void CloseAndForget(HANDLE &handle, HANDLE closed) {
    if (IsOpen(handle)) {
        CloseHandle(handle);
    }
    handle = closed;
}

// Starts a transfer and waits for it at most the limit; one still running then is
// cancelled, and its end awaited all the same: until then the system may still write into
// the buffer and the OVERLAPPED record.
template <class StartTransfer>
bool FinishInTime(HANDLE pipe, HANDLE done, DWORD limitMs, StartTransfer start) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = done;
    if (!start(&overlapped)) {
        // ERROR_IO_PENDING means the transfer has started and goes on in the background; any other
        // error means it never began, so there is nothing to wait for.
        if (GetLastError() != ERROR_IO_PENDING) {
            return false;
        }
        if (WaitForSingleObject(done, limitMs) != WAIT_OBJECT_0) {
            CancelIoEx(pipe, &overlapped);
        }
    }
    DWORD transferred = 0;
    // The final TRUE blocks until the record is settled. A transfer that completed just before the
    // cancel still counts as a success.
    return GetOverlappedResult(pipe, &overlapped, &transferred, TRUE) != 0;
}

} // namespace

void UsbPipes::SetDevicePath(const std::string &devicePath) {
    writePath_ = devicePath + "PIPE00";
    readPath_ = devicePath + "PIPE01";
}

bool UsbPipes::Open() {
    Close();
    writePipe_ = OpenPipe(writePath_);
    readPipe_ = OpenPipe(readPath_);
    // Manual reset: the timed wait must not consume the signal, because GetOverlappedResult may
    // wait on the same event.
    transferDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (IsOpen(writePipe_) && IsOpen(readPipe_) && transferDone_ != nullptr) {
        return true;
    }
    // One pipe may have opened without the other, so whatever did open is released.
    Close();
    return false;
}

bool UsbPipes::Write(const uint8_t *data, size_t count) {
    return IsOpen(writePipe_) &&
           FinishInTime(writePipe_, transferDone_, transferLimitMs_, [&](OVERLAPPED *overlapped) {
               return WriteFile(writePipe_, data, static_cast<DWORD>(count), nullptr, overlapped);
           });
}

bool UsbPipes::Read(uint8_t *buffer, size_t count) {
    return IsOpen(readPipe_) &&
           FinishInTime(readPipe_, transferDone_, transferLimitMs_, [&](OVERLAPPED *overlapped) {
               return ReadFile(readPipe_, buffer, static_cast<DWORD>(count), nullptr, overlapped);
           });
}

void UsbPipes::Close() {
    CloseAndForget(readPipe_, INVALID_HANDLE_VALUE);
    CloseAndForget(writePipe_, INVALID_HANDLE_VALUE);
    CloseAndForget(transferDone_, nullptr);
}
