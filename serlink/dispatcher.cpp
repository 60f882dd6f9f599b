#include "serlink/dispatcher.h"

#include "serlink/reply_rules.h"
#include "serlink/serial_port.h"

#include <atomic>

namespace serlink {

namespace {

constexpr int QuitTries = 50;
constexpr uint32_t QuitPauseMs = 50;

struct ReplyDispatcher {
    platform::Thread *Thread = nullptr;
    std::atomic<int> Running{0};
};

ReplyDispatcher dispatcher;

void dispatcherMain(void *) {
    dispatcher.Running.store(1);
    platform::ThreadMessage message;
    while (platform::Thread_GetMessage(&message)) {
        if (message.Id == MSG_RX_BYTE)
            FeedReplyByte(static_cast<uint8_t>(message.First), static_cast<int>(message.Second));
    }
    dispatcher.Running.store(0);
}

} // namespace

platform::Thread *Dispatcher_Start() {
    if (!dispatcher.Thread)
        dispatcher.Thread = platform::Thread_Start(dispatcherMain, nullptr);
    return dispatcher.Thread;
}

void Dispatcher_Stop() {
    if (!dispatcher.Thread)
        return;
    bool ended = false;
    for (int i = 0; i < QuitTries && !ended; ++i) {
        platform::Thread_PostQuit(dispatcher.Thread);
        platform::Sleep_Ms(QuitPauseMs);
        // A thread the system ended at process exit never clears its flag.
        ended = dispatcher.Running.load() == 0 || platform::Thread_HasEnded(dispatcher.Thread);
    }
    // The running flag is the handshake; the thread's exit is never awaited, since at
    // unload this runs under the loader lock, where no thread can finish exiting.
    if (ended) {
        dispatcher.Running.store(0);
        platform::Thread_Release(dispatcher.Thread);
    } else {
        dispatcher.Running.store(0);
        platform::Debug_Text("abnormal end...");
        platform::Thread_Terminate(dispatcher.Thread);
        platform::Sleep_Ms(QuitPauseMs);
    }
    dispatcher.Thread = nullptr;
}

} // namespace serlink
