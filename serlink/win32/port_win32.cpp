// Win32 backend: the COM device with overlapped I/O, a one-byte read kept pending, and
// three manual-reset events that the monitor waits on together.
#include "serlink/exchange_marks.h"
#include "serlink/port_backend.h"
#include "serlink/port_messages.h"
#include "serlink/serial_port.h"

#include <windows.h>

#include <cstdio>

namespace serlink {

namespace {

constexpr DWORD LinkTimeoutMs = 1000;
// Purges clear only what was received: clearing the output would drop bytes of an earlier
// write that have not left yet (a USB adapter's buffer; under Wine, what the pty's peer
// has not read). The monitor's own pending read is not aborted: it takes the reply's first
// byte.
constexpr DWORD PurgeReceived = PURGE_RXCLEAR;
constexpr DWORD ReadChunk = 64;
// A cancelled read completes at once; the bound stays within the closer's wait for the
// monitor to end.
constexpr DWORD ReadEndWaitMs = 1000;

HANDLE renewEvent(HANDLE old, bool keepOld) {
    if (old) {
        ResetEvent(old);
        if (!keepOld)
            CloseHandle(old);
    }
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

} // namespace

struct PortImpl {
    platform::Lock *PortLock = platform::Lock_Create();
    HANDLE ShutdownEvent = nullptr;
    HANDLE Handle = nullptr;
    HANDLE WriteRequestEvent = nullptr;
    HANDLE Events[3] = {}; // shutdown, port event (a read completed), write request
    // Reads and writes get records of their own: a read stays pending while the request
    // is written, and one record must never serve two outstanding operations.
    OVERLAPPED ReadOverlapped{};
    OVERLAPPED WriteOverlapped{};
    BYTE Received[ReadChunk] = {}; // written when the pending read completes, so it lives here
    bool ReadPending = false;
    bool ReadResting = false; // after a failed read, until the next request: no error loop
    COMMTIMEOUTS Timeouts{};
    DCB Settings{};
    DWORD EventMask = 0;
};

PortImpl *Backend_Create() { return new PortImpl; }

void Backend_Destroy(PortImpl *impl) {
    for (HANDLE event : {impl->ShutdownEvent, impl->WriteRequestEvent, impl->ReadOverlapped.hEvent,
                         impl->WriteOverlapped.hEvent})
        if (event)
            CloseHandle(event);
    platform::Lock_Destroy(impl->PortLock);
    delete impl;
}

void Backend_RenewEvents(PortImpl *impl, bool keepOld) {
    impl->WriteRequestEvent = renewEvent(impl->WriteRequestEvent, keepOld);
    impl->ShutdownEvent = renewEvent(impl->ShutdownEvent, keepOld);
    impl->ReadOverlapped.hEvent = renewEvent(impl->ReadOverlapped.hEvent, keepOld);
    impl->WriteOverlapped.hEvent = renewEvent(impl->WriteOverlapped.hEvent, keepOld);
    impl->Events[0] = impl->ShutdownEvent;
    impl->Events[1] = impl->ReadOverlapped.hEvent;
    impl->Events[2] = impl->WriteRequestEvent;
}

bool Backend_OpenDevice(SerialPort &port, PortImpl *impl, int portNumber, int baud, char parity,
                        int dataBits, int stopBits, uint32_t eventMask) {
    platform::LockGuard guard(impl->PortLock);
    if (impl->Handle) {
        CloseHandle(impl->Handle);
        impl->Handle = nullptr;
    }
    char device[32];
    char settingsText[64];
    std::snprintf(device, sizeof device, "\\\\.\\COM%d", portNumber);
    std::snprintf(settingsText, sizeof settingsText, "baud=%d parity=%c data=%d stop=%d", baud,
                  parity, dataBits, stopBits);
    HANDLE handle = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Port_ShowNotFound(device);
        return false;
    }
    impl->Handle = handle;
    impl->EventMask = eventMask;
    impl->Timeouts = {LinkTimeoutMs, LinkTimeoutMs, LinkTimeoutMs, LinkTimeoutMs, LinkTimeoutMs};
    // The first step that fails is reported and the rest skipped; the open still counts.
    if (!SetCommTimeouts(handle, &impl->Timeouts)) {
        port.ReportError("SetCommTimeouts()");
    } else if (!SetCommMask(handle, eventMask)) {
        port.ReportError("SetCommMask()");
    } else if (!GetCommState(handle, &impl->Settings)) {
        port.ReportError("GetCommState()");
    } else {
        impl->Settings.fRtsControl = RTS_CONTROL_ENABLE;
        if (!BuildCommDCBA(settingsText, &impl->Settings)) {
            port.ReportError("BuildCommDCB()");
        } else if (!SetCommState(handle, &impl->Settings)) {
            port.ReportError("SetCommState()");
        }
    }
    PurgeComm(handle, PurgeReceived);
    return true;
}

void Backend_CloseDevice(PortImpl *impl) {
    platform::LockGuard guard(impl->PortLock);
    if (impl->Handle)
        CloseHandle(impl->Handle);
    impl->Handle = nullptr;
}

void Backend_SignalShutdown(PortImpl *impl) {
    if (impl->ShutdownEvent)
        SetEvent(impl->ShutdownEvent);
}

void Backend_SignalWrite(PortImpl *impl) {
    if (impl->WriteRequestEvent)
        SetEvent(impl->WriteRequestEvent);
}

std::string Backend_LastErrorText() {
    char text[256] = "";
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    return std::string(text, length);
}

namespace {

// Reads and clears the error state (a comm error left uncleared fails every later read);
// returns how many bytes are queued.
DWORD queuedBytes(HANDLE handle) {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(handle, &errors, &status);
    return status.cbInQue;
}

// Takes the bytes already queued, a chunk a read (under Wine every read is a round trip
// through its server), each posted on its own; then leaves a one-byte read pending that
// the monitor wakes on: a read hands over a byte as soon as it arrives, where a
// received-character event wait can wake milliseconds later (under Wine it is found by
// polling). Returns the time the monitor may wait for its events.
DWORD readStep(SerialPort &port, PortImpl *impl) {
    for (;;) {
        DWORD count = 0;
        {
            platform::LockGuard guard(impl->PortLock);
            const DWORD queued = queuedBytes(impl->Handle);
            const DWORD wanted = queued == 0 ? 1 : queued < ReadChunk ? queued : ReadChunk;
            // ReadFile resets the record's event itself.
            if (!ReadFile(impl->Handle, impl->Received, wanted, &count, &impl->ReadOverlapped)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    if (GetLastError() != ERROR_OPERATION_ABORTED)
                        port.ReportError("ReadFile()");
                    queuedBytes(impl->Handle);
                    impl->ReadResting = true;
                    return INFINITE;
                }
                if (queued == 0) {
                    impl->ReadPending = true;
                    return INFINITE;
                }
                if (!GetOverlappedResult(impl->Handle, &impl->ReadOverlapped, &count, TRUE)) {
                    port.ReportError("GetOverlappedResults() in ReadFile()");
                    impl->ReadResting = true;
                    return INFINITE;
                }
            }
        }
        if (count == 0)
            return 1; // timeouts that end reads at once: poll, never spin
        for (DWORD i = 0; i < count; ++i)
            port.PostReceived(impl->Received[i]);
    }
}

// The pending read has completed; true when it brought a byte.
bool takeRead(SerialPort &port, PortImpl *impl, bool report) {
    impl->ReadPending = false;
    DWORD count = 0;
    platform::LockGuard guard(impl->PortLock);
    if (GetOverlappedResult(impl->Handle, &impl->ReadOverlapped, &count, FALSE))
        return count == 1;
    // A quiet line ends the read by its time-out: Windows says so with no byte, Wine with
    // ERROR_TIMEOUT. A cancelled read was ended on purpose.
    const DWORD error = GetLastError();
    if (error == ERROR_TIMEOUT)
        return false;
    if (report && error != ERROR_OPERATION_ABORTED) {
        port.ReportError("GetOverlappedResults() in ReadFile()");
        impl->ReadResting = true;
    }
    queuedBytes(impl->Handle);
    return false;
}

// A read that completed before the request goes out holds no byte of its reply: it is
// dropped as the purge drops what was queued.
void dropEarlyRead(SerialPort &port, PortImpl *impl) {
    // By its event, not its status: the status is written before the event is set, and an
    // event set after the next read began would wake the monitor for a read still pending.
    if (impl->ReadPending && WaitForSingleObject(impl->ReadOverlapped.hEvent, 0) == WAIT_OBJECT_0)
        takeRead(port, impl, false);
}

// The pending read must not outlive the monitor: its record and buffer are the port's.
void endRead(SerialPort &port, PortImpl *impl) {
    if (!impl->ReadPending)
        return;
    CancelIo(impl->Handle);
    if (WaitForSingleObject(impl->ReadOverlapped.hEvent, ReadEndWaitMs) == WAIT_OBJECT_0)
        takeRead(port, impl, false);
}

void writeStep(SerialPort &port, PortImpl *impl) {
    Marks_Note(ExchangeMark::MonitorWoke);
    ResetEvent(impl->WriteRequestEvent);
    impl->ReadResting = false;
    {
        platform::LockGuard guard(impl->PortLock);
        PurgeComm(impl->Handle, PurgeReceived);
    }
    dropEarlyRead(port, impl);
    platform::LockGuard guard(impl->PortLock);
    impl->WriteOverlapped.Offset = 0;
    impl->WriteOverlapped.OffsetHigh = 0;
    DWORD written = 0;
    DWORD length = static_cast<DWORD>(port.PendingWriteLength());
    if (!WriteFile(impl->Handle, port.WriteBuffer(), length, &written, &impl->WriteOverlapped)) {
        if (GetLastError() != ERROR_IO_PENDING)
            port.ReportError("WriteFile()");
        else if (!GetOverlappedResult(impl->Handle, &impl->WriteOverlapped, &written, TRUE))
            port.ReportError("GetOverlappedResults() in WriteFile()");
    }
    Marks_Note(ExchangeMark::RequestWritten);
}

} // namespace

void Backend_Monitor(SerialPort &port, PortImpl *impl) {
    if (impl->Handle)
        PurgeComm(impl->Handle, PurgeReceived);
    impl->ReadPending = false;
    impl->ReadResting = false;
    for (;;) {
        DWORD waitMs = INFINITE;
        if (!impl->ReadPending && !impl->ReadResting)
            waitMs = readStep(port, impl);
        DWORD which = WaitForMultipleObjects(3, impl->Events, FALSE, waitMs);
        if (which == WAIT_OBJECT_0) {
            // A write queued before the shutdown still goes out: the connect queues its
            // wake-up bytes and closes the port right after.
            if (WaitForSingleObject(impl->WriteRequestEvent, 0) == WAIT_OBJECT_0)
                writeStep(port, impl);
            endRead(port, impl);
            return;
        }
        if (which == WAIT_OBJECT_0 + 1) {
            if (takeRead(port, impl, true))
                port.PostReceived(impl->Received[0]);
        } else if (which == WAIT_OBJECT_0 + 2) {
            writeStep(port, impl);
        }
    }
}

} // namespace serlink
