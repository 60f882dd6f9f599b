#include "serlink/serial_port.h"

#include "serlink/exchange_marks.h"
#include "serlink/port_backend.h"
#include "serlink/port_messages.h"

#include <cstring>

namespace serlink {

namespace {

// A monitor normally ends within a millisecond of the shutdown event, or once a write
// queued before it has gone out; the bound keeps a stuck thread from hanging the caller.
constexpr uint64_t StopWaitMs = 1500;
constexpr uint32_t StopPollMs = 1;

struct MonitorStart {
    SerialPort *Port;
    PortImpl *Impl;
};

void monitorMain(void *arg) {
    MonitorStart start = *static_cast<MonitorStart *>(arg);
    delete static_cast<MonitorStart *>(arg);
    start.Port->MarkMonitorAlive(true);
    Backend_Monitor(*start.Port, start.Impl);
    start.Port->MarkMonitorAlive(false);
    platform::Debug_Text("normal end...");
}

} // namespace

SerialPort::SerialPort() : impl_(Backend_Create()) {}

SerialPort::~SerialPort() {
    StopMonitor();
    Backend_CloseDevice(impl_);
    Backend_Destroy(impl_);
}

bool SerialPort::StopMonitor() {
    // Only the alive flag is awaited, never the thread's exit: at unload this runs under
    // the loader lock, where no thread can finish exiting.
    // A monitor the system ended at process exit never clears its flag.
    auto running = [this] {
        return monitorAlive_.load() != 0 && !(monitor_ && platform::Thread_HasEnded(monitor_));
    };
    uint64_t deadline = platform::Clock_Ms() + StopWaitMs;
    while (running() && platform::Clock_Ms() < deadline) {
        Backend_SignalShutdown(impl_);
        platform::Sleep_Ms(StopPollMs);
    }
    bool stopped = !running();
    if (stopped)
        monitorAlive_.store(0);
    if (monitor_) {
        if (!stopped) {
            monitorAlive_.store(0);
            platform::Debug_Text("abnormal end...");
            platform::Thread_PostQuit(monitor_);
            platform::Sleep_Ms(50);
        }
        platform::Thread_Release(monitor_);
        monitor_ = nullptr;
    }
    return stopped;
}

bool SerialPort::Open(platform::Thread *owner, int port, int baud, char parity, int dataBits,
                      int stopBits, uint32_t eventMask, int writeBufferSize) {
    bool monitorStopped = StopMonitor();
    Backend_RenewEvents(impl_, !monitorStopped);
    owner_ = owner;
    writeBuffer_.assign(static_cast<size_t>(writeBufferSize), 0);
    pendingWrite_.store(0);
    port_ = port;
    baud_ = baud;
    return Backend_OpenDevice(*this, impl_, port, baud, parity, dataBits, stopBits, eventMask);
}

bool SerialPort::StartMonitor() {
    monitorAlive_.store(1);
    monitor_ = platform::Thread_Start(monitorMain, new MonitorStart{this, impl_});
    if (!monitor_)
        monitorAlive_.store(0);
    return monitor_ != nullptr;
}

bool SerialPort::Close() {
    StopMonitor();
    Backend_CloseDevice(impl_);
    return true;
}

bool SerialPort::QueueWrite(const uint8_t *bytes, int length) {
    // One byte stays free for the terminating zero kept after the data.
    if (length < 0 || length > static_cast<int>(writeBuffer_.size()) - 1)
        return false;
    std::memcpy(writeBuffer_.data(), bytes, static_cast<size_t>(length));
    writeBuffer_[static_cast<size_t>(length)] = 0;
    pendingWrite_.store(length);
    Backend_SignalWrite(impl_);
    return true;
}

void SerialPort::PostReceived(uint8_t byte) {
    Marks_Note(ExchangeMark::FirstReplyByte);
    Marks_Note(ExchangeMark::LastReplyByte);
    if (owner_)
        platform::Thread_Post(owner_, MSG_RX_BYTE, byte, static_cast<uintptr_t>(port_));
}

void SerialPort::ReportError(const char *operation) {
    Port_ShowError(operation, Backend_LastErrorText().c_str(), port_);
}

} // namespace serlink
