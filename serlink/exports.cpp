#include "serlink/exports.h"

#include "serlink/dispatcher.h"
#include "serlink/exchange.h"
#include "serlink/ice_log.h"
#include "serlink/link_state.h"
#include "serlink/scrambler.h"
#include "serlink/serial_port.h"

#include <atomic>

namespace serlink {
namespace {

// The link's fixed line settings.
constexpr char Parity = 'N';
constexpr int DataBits = 8;
constexpr int StopBits = 1;
constexpr uint32_t ReceivedCharEvent = 0x0001;
constexpr int WriteBufferSize = 128;

// Set once the library's objects are being destroyed (at unload, or as the process ends,
// when Windows may detach this library before the one that loaded it): a later call, such
// as a host's exit hook, must not touch them.
std::atomic<bool> linkEnded{false};

struct EndMark {
    ~EndMark() { linkEnded.store(true); }
};

SerialPort &thePort() {
    static SerialPort port;
    static EndMark endMark; // made after the port, so it goes first
    return port;
}

bool sendToPort(const uint8_t *bytes, int length) { return thePort().QueueWrite(bytes, length); }

bool openPort(platform::Thread *owner, int port, int baud, uint32_t pauseMs) {
    if (!thePort().Open(owner, port, baud, Parity, DataBits, StopBits, ReceivedCharEvent,
                        WriteBufferSize))
        return false;
    platform::Sleep_Ms(pauseMs);
    thePort().StartMonitor();
    Exchange_SetSender(sendToPort);
    Exchange_StartWorker();
    LinkState &s = Link_State();
    s.CurrentCommand.store(IdleCommand);
    s.PortOpen.store(1);
    return true;
}

} // namespace
} // namespace serlink

using namespace serlink;

bool Open_Port(int port, int baud) {
    Log_Open();
    platform::Thread *dispatcher = Dispatcher_Start();
    return openPort(dispatcher, port, baud, 500);
}

bool Close_Port() {
    if (linkEnded.load()) {
        platform::Debug_Text("Close_Port after the link's end: nothing closed");
        return true;
    }
    Exchange_AwaitWorker();
    Exchange_StopWorker();
    // The monitor posts to the dispatcher, so it goes first: a byte arriving in between
    // must not be posted to a thread that has already ended.
    bool portWasOpen = Link_State().PortOpen.load();
    if (portWasOpen)
        thePort().Close();
    Dispatcher_Stop();
    Log_Close();
    if (portWasOpen)
        platform::Sleep_Ms(500);
    return true;
}

bool Uart_Reconnect() {
    if (Link_State().PortOpen.load()) {
        thePort().Close();
        platform::Sleep_Ms(50);
    }
    // After Close_Port no dispatcher runs; without one every reply would be lost.
    return openPort(Dispatcher_Start(), thePort().Port(), thePort().Baud(), 50);
}

bool Uart_SendDataA(const uint8_t *bytes, int length) {
    // Nothing to queue into before a port was opened.
    return Link_State().PortOpen.load() && thePort().QueueWrite(bytes, length);
}

bool Uart_ICE_Command(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                      int copyFlag, uint8_t *replyData) {
    return Exchange_Run(command, request, requestLength, replyLength, copyFlag, replyData);
}

uint8_t *Uart_ICE_Read(uint8_t *destination, int length) {
    return Exchange_ReadReplyData(destination, length);
}

int EncrypFile(uint8_t *buffer, unsigned length, const uint8_t *key) {
    return ScrambleBuffer(buffer, length, key);
}
