// Win32 backend: the COM device with overlapped I/O, an event mask for received characters
// and three manual-reset events that the monitor waits on together.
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
// has not read).
constexpr DWORD PurgeReceived = PURGE_RXABORT | PURGE_RXCLEAR;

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
    HANDLE Events[3] = {};   // shutdown, port event, write request
    OVERLAPPED Overlapped{}; // the event wait's; its event is the port event
    // Reads and writes get records of their own: an event wait may still be pending on
    // the first, and one record must never serve two outstanding operations.
    OVERLAPPED ReadOverlapped{};
    OVERLAPPED WriteOverlapped{};
    bool WaitPending = false;
    COMMTIMEOUTS Timeouts{};
    DCB Settings{};
    DWORD EventMask = 0;
    DWORD OccurredEvents = 0; // written when a pending event wait completes, so it lives here
};

PortImpl *Backend_Create() { return new PortImpl; }

void Backend_Destroy(PortImpl *impl) {
    for (HANDLE event : {impl->ShutdownEvent, impl->Overlapped.hEvent, impl->WriteRequestEvent,
                         impl->ReadOverlapped.hEvent, impl->WriteOverlapped.hEvent})
        if (event)
            CloseHandle(event);
    platform::Lock_Destroy(impl->PortLock);
    delete impl;
}

void Backend_RenewEvents(PortImpl *impl, bool keepOld) {
    impl->Overlapped.hEvent = renewEvent(impl->Overlapped.hEvent, keepOld);
    impl->WriteRequestEvent = renewEvent(impl->WriteRequestEvent, keepOld);
    impl->ShutdownEvent = renewEvent(impl->ShutdownEvent, keepOld);
    impl->ReadOverlapped.hEvent = renewEvent(impl->ReadOverlapped.hEvent, keepOld);
    impl->WriteOverlapped.hEvent = renewEvent(impl->WriteOverlapped.hEvent, keepOld);
    impl->Events[0] = impl->ShutdownEvent;
    impl->Events[1] = impl->Overlapped.hEvent;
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

DWORD queuedBytes(HANDLE handle) {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(handle, &errors, &status);
    return status.cbInQue;
}

void readStep(SerialPort &port, PortImpl *impl) {
    for (;;) {
        BYTE byte = 0;
        DWORD count = 0;
        {
            platform::LockGuard guard(impl->PortLock);
            if (queuedBytes(impl->Handle) == 0)
                return;
            if (!ReadFile(impl->Handle, &byte, 1, &count, &impl->ReadOverlapped)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    port.ReportError("ReadFile()");
                    return;
                }
                if (!GetOverlappedResult(impl->Handle, &impl->ReadOverlapped, &count, TRUE)) {
                    port.ReportError("GetOverlappedResults() in ReadFile()");
                    return;
                }
            }
        }
        if (count == 1)
            port.PostReceived(byte);
    }
}

void writeStep(SerialPort &port, PortImpl *impl) {
    Marks_Note(ExchangeMark::MonitorWoke);
    ResetEvent(impl->WriteRequestEvent);
    platform::LockGuard guard(impl->PortLock);
    impl->WriteOverlapped.Offset = 0;
    impl->WriteOverlapped.OffsetHigh = 0;
    PurgeComm(impl->Handle, PurgeReceived);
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
    impl->WaitPending = false;
    for (;;) {
        // One event wait at a time: Windows refuses a second, Wine would stack them.
        if (!impl->WaitPending) {
            if (WaitCommEvent(impl->Handle, &impl->OccurredEvents, &impl->Overlapped)) {
                // Completed at once: wait again unless bytes are already queued.
                if (queuedBytes(impl->Handle) == 0)
                    continue;
            } else if (GetLastError() == ERROR_IO_PENDING) {
                impl->WaitPending = true;
            }
        }
        DWORD which = WaitForMultipleObjects(3, impl->Events, FALSE, INFINITE);
        if (which == WAIT_OBJECT_0) {
            // A write queued before the shutdown still goes out: the connect queues its
            // wake-up bytes and closes the port right after.
            if (WaitForSingleObject(impl->WriteRequestEvent, 0) == WAIT_OBJECT_0)
                writeStep(port, impl);
            return;
        }
        if (which == WAIT_OBJECT_0 + 1) {
            impl->WaitPending = false;
            ResetEvent(impl->Overlapped.hEvent);
            DWORD mask = 0;
            GetCommMask(impl->Handle, &mask);
            if (mask & EV_RXCHAR)
                readStep(port, impl);
        } else if (which == WAIT_OBJECT_0 + 2) {
            writeStep(port, impl);
        }
    }
}

} // namespace serlink
