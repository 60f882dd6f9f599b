// termios backend: COM n is the device named by SERLINK_COM<n>, else /dev/ttyS<n-1>.
// The monitor polls the port together with eventfd-based shutdown and write-request events.
#include "serlink/exchange_marks.h"
#include "serlink/port_backend.h"
#include "serlink/port_messages.h"
#include "serlink/serial_port.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serlink {

namespace {

constexpr int WriteTimeoutMs = 1000;

// A manual-reset event that poll can wait on: readable while set.
struct FdEvent {
    int Fd = -1;

    void Renew(bool keepOld) {
        if (Fd >= 0 && !keepOld)
            close(Fd);
        Fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    void Set() const {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(Fd, &one, sizeof one);
    }
    void Reset() const {
        uint64_t value;
        [[maybe_unused]] ssize_t n = read(Fd, &value, sizeof value);
    }
    void Drop() {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }
};

bool speedFor(int baud, speed_t *speed) {
    static const struct {
        int Baud;
        speed_t Speed;
    } speeds[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                  {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                  {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto &entry : speeds) {
        if (entry.Baud == baud) {
            *speed = entry.Speed;
            return true;
        }
    }
    return false;
}

std::string devicePath(int port) {
    char name[32];
    std::snprintf(name, sizeof name, "SERLINK_COM%d", port);
    if (const char *path = std::getenv(name))
        return path;
    std::snprintf(name, sizeof name, "/dev/ttyS%d", port - 1);
    return name;
}

} // namespace

struct PortImpl {
    platform::Lock *PortLock = platform::Lock_Create();
    FdEvent Shutdown;
    int Handle = -1;
    FdEvent WriteRequest;
};

PortImpl *Backend_Create() { return new PortImpl; }

void Backend_Destroy(PortImpl *impl) {
    impl->Shutdown.Drop();
    impl->WriteRequest.Drop();
    platform::Lock_Destroy(impl->PortLock);
    delete impl;
}

void Backend_RenewEvents(PortImpl *impl, bool keepOld) {
    impl->Shutdown.Renew(keepOld);
    impl->WriteRequest.Renew(keepOld);
}

bool Backend_OpenDevice(SerialPort &port, PortImpl *impl, int portNumber, int baud, char parity,
                        int dataBits, int stopBits, uint32_t /*eventMask*/) {
    platform::LockGuard guard(impl->PortLock);
    if (impl->Handle >= 0)
        close(impl->Handle);
    std::string path = devicePath(portNumber);
    impl->Handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (impl->Handle < 0) {
        Port_ShowNotFound(path.c_str());
        return false;
    }
    // A configuration step that fails is reported and the open goes on, as on Windows.
    termios settings{};
    speed_t speed{};
    if (tcgetattr(impl->Handle, &settings) != 0) {
        port.ReportError("GetCommState()");
    } else if (!speedFor(baud, &speed) || parity != 'N' || dataBits != 8 || stopBits != 1) {
        errno = EINVAL;
        port.ReportError("BuildCommDCB()");
    } else {
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cflag &= ~(CSTOPB | PARENB);
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        if (tcsetattr(impl->Handle, TCSANOW, &settings) != 0)
            port.ReportError("SetCommState()");
    }
    // A pty has no modem lines; asking for RTS there is harmless and not worth a warning.
    int rts = TIOCM_RTS;
    ioctl(impl->Handle, TIOCMBIS, &rts);
    tcflush(impl->Handle, TCIFLUSH);
    return true;
}

void Backend_CloseDevice(PortImpl *impl) {
    platform::LockGuard guard(impl->PortLock);
    if (impl->Handle >= 0)
        close(impl->Handle);
    impl->Handle = -1;
}

void Backend_SignalShutdown(PortImpl *impl) { impl->Shutdown.Set(); }
void Backend_SignalWrite(PortImpl *impl) { impl->WriteRequest.Set(); }

std::string Backend_LastErrorText() { return std::strerror(errno); }

namespace {

int queuedBytes(int handle) {
    int count = 0;
    return ioctl(handle, FIONREAD, &count) == 0 ? count : 0;
}

void readStep(SerialPort &port, PortImpl *impl) {
    for (;;) {
        uint8_t byte = 0;
        {
            platform::LockGuard guard(impl->PortLock);
            if (impl->Handle < 0 || queuedBytes(impl->Handle) == 0)
                return;
            if (read(impl->Handle, &byte, 1) != 1) {
                port.ReportError("ReadFile()");
                return;
            }
        }
        port.PostReceived(byte);
    }
}

bool writeAll(int handle, const uint8_t *bytes, int length) {
    uint64_t deadline = platform::Clock_Ms() + WriteTimeoutMs;
    while (length > 0) {
        ssize_t n = write(handle, bytes, static_cast<size_t>(length));
        if (n > 0) {
            bytes += n;
            length -= static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        uint64_t now = platform::Clock_Ms();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd out{handle, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(deadline - now));
    }
    return true;
}

void writeStep(SerialPort &port, PortImpl *impl) {
    Marks_Note(ExchangeMark::MonitorWoke);
    impl->WriteRequest.Reset();
    platform::LockGuard guard(impl->PortLock);
    if (impl->Handle < 0)
        return;
    // Bytes that arrived but were not read before a request are stale by definition. Only
    // the receive side is purged: on a pty, flushing the output drops what the peer has
    // not read yet, such as the previous write.
    tcflush(impl->Handle, TCIFLUSH);
    int length = port.PendingWriteLength();
    if (!writeAll(impl->Handle, port.WriteBuffer(), length))
        port.ReportError("WriteFile()");
    Marks_Note(ExchangeMark::RequestWritten);
}

} // namespace

void Backend_Monitor(SerialPort &port, PortImpl *impl) {
    {
        platform::LockGuard guard(impl->PortLock);
        if (impl->Handle >= 0)
            tcflush(impl->Handle, TCIFLUSH);
    }
    for (;;) {
        pollfd fds[3] = {{impl->Shutdown.Fd, POLLIN, 0},
                         {impl->Handle, POLLIN, 0},
                         {impl->WriteRequest.Fd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            port.ReportError("WaitCommEvent()");
            return;
        }
        if (fds[0].revents) {
            // A write queued before the shutdown still goes out: the connect queues its
            // wake-up bytes and closes the port right after.
            if (fds[2].revents & POLLIN)
                writeStep(port, impl);
            return;
        }
        if (fds[1].revents & POLLIN)
            readStep(port, impl);
        // A pty whose other side is closed reports a hang-up until someone opens it
        // again; pause instead of spinning on it.
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN))
            platform::Sleep_Ms(10);
        if (fds[2].revents & POLLIN)
            writeStep(port, impl);
    }
}

} // namespace serlink
