// Wine's serial port as a black box: echoes every byte that arrives on the COM port given
// as argument, found either by a received-character event wait, the queue's count and a
// one-byte read (the same way with other timeouts set on the port too), or by a plain
// read that waits for a byte, with the link's timeouts (as the link reads) or with
// timeouts that return whatever has arrived. The peer
// (comm_path.py) times the round trips; then the program times the calls of the link's
// read path on their own, with a byte queued and with none.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Echoes = 200;
constexpr int CallRepeats = 200;
constexpr DWORD LinkTimeoutMs = 1000;

struct Port {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    OVERLAPPED Overlapped{};
};

bool completes(Port &port, BOOL started, DWORD *count) {
    if (started)
        return true;
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    return GetOverlappedResult(port.Handle, &port.Overlapped, count, TRUE) != 0;
}

DWORD queued(Port &port) {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(port.Handle, &errors, &status);
    return status.cbInQue;
}

bool readByte(Port &port, BYTE *byte) {
    DWORD count = 0;
    return completes(port, ReadFile(port.Handle, byte, 1, &count, &port.Overlapped), &count) &&
           count == 1;
}

bool writeByte(Port &port, BYTE byte) {
    DWORD count = 0;
    return completes(port, WriteFile(port.Handle, &byte, 1, &count, &port.Overlapped), &count);
}

// The link's way: wait for the received-character event, then read what is queued.
bool echoByEvent(Port &port) {
    DWORD events = 0;
    DWORD count = 0;
    if (!completes(port, WaitCommEvent(port.Handle, &events, &port.Overlapped), &count))
        return false;
    BYTE byte = 0;
    return queued(port) > 0 && readByte(port, &byte) && writeByte(port, byte);
}

// A read that returns as soon as one byte is there.
bool echoByRead(Port &port) {
    BYTE byte = 0;
    return readByte(port, &byte) && writeByte(port, byte);
}

double medianUs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Call> double timeCallUs(Call call) {
    std::vector<double> times;
    for (int i = 0; i < CallRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return medianUs(times);
}

void timeWriteStep(Port &port, const char *while_) {
    std::printf("PurgeComm of the received side%s: median %.0f us\n", while_,
                timeCallUs([&port] { PurgeComm(port.Handle, PURGE_RXABORT | PURGE_RXCLEAR); }));
    std::printf("a 6-byte overlapped write to its completion%s: median %.0f us\n", while_,
                timeCallUs([&port] {
                    const BYTE request[6] = {0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};
                    DWORD count = 0;
                    completes(port, WriteFile(port.Handle, request, 6, &count, &port.Overlapped),
                              &count);
                }));
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    char device[32];
    std::snprintf(device, sizeof device, "\\\\.\\COM%d", std::atoi(argv[1]));
    const std::string way = argv[2];
    const bool byEvent = way.rfind("event", 0) == 0;
    Port port;
    port.Handle = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (port.Handle == INVALID_HANDLE_VALUE)
        return 1;
    port.Overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The link's timeouts for the event path; for the plain read, a read that waits for its
    // first byte and returns with it.
    COMMTIMEOUTS timeouts{LinkTimeoutMs, LinkTimeoutMs, LinkTimeoutMs, LinkTimeoutMs,
                          LinkTimeoutMs};
    if (way == "event-other-timeouts" || way == "read")
        timeouts = {MAXDWORD, MAXDWORD, 10000, LinkTimeoutMs, LinkTimeoutMs};
    SetCommTimeouts(port.Handle, &timeouts);
    SetCommMask(port.Handle, EV_RXCHAR);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < Echoes; ++i)
        if (!(byEvent ? echoByEvent(port) : echoByRead(port)))
            return 1;
    if (way == "event") {
        std::printf("ClearCommError with nothing queued: median %.0f us\n",
                    timeCallUs([&port] { queued(port); }));
        std::printf("GetCommMask: median %.0f us\n", timeCallUs([&port] {
                        DWORD mask = 0;
                        GetCommMask(port.Handle, &mask);
                    }));
        std::printf("PostThreadMessage to this thread: median %.0f us\n", timeCallUs([] {
                        PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0);
                    }));
        // The link's write step: purge what was received, then write a request and wait for
        // the write to complete; as the link does it, with an event wait pending.
        timeWriteStep(port, "");
        OVERLAPPED waitOverlapped{};
        waitOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        DWORD events = 0;
        WaitCommEvent(port.Handle, &events, &waitOverlapped);
        timeWriteStep(port, ", with an event wait pending");
    }
    CloseHandle(port.Handle);
    return 0;
}
