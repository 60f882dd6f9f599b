#include "serlink/exchange.h"

#include "platform/sys.h"
#include "serlink/exchange_marks.h"
#include "serlink/exchange_worker.h"
#include "serlink/ice_log.h"
#include "serlink/link_state.h"

#include <atomic>

namespace serlink {

namespace {

// The worker clears the busy flag just after signalling the caller. Natively that takes a
// moment; under Wine the worker's return from signalling goes through the server and may
// wait for a core for a few milliseconds, which a count of yields does not cover.
constexpr uint64_t WorkerEndWaitMs = 20;
constexpr uint32_t WorkerEndGraceMs = 100;

std::atomic<RequestSender> sender{nullptr};
// The last worker started for one exchange (none while the port's own worker runs them),
// kept only to tell whether it still runs.
std::atomic<platform::Thread *> lastWorker{nullptr};

void releaseLastWorker(platform::Thread *next) {
    if (platform::Thread *previous = lastWorker.exchange(next))
        platform::Thread_Release(previous);
}

// True while the last exchange's worker runs. A worker the system ended at process exit
// never clears the busy flag; its handle tells.
bool workerRunning(LinkState &s) {
    platform::Thread *worker = lastWorker.load();
    if (s.Busy.load() && (worker ? platform::Thread_HasEnded(worker) : Worker_HasEnded()))
        s.Busy.store(0);
    return s.Busy.load() != 0;
}

void commandWorker(void *) {
    Marks_Note(ExchangeMark::WorkerStarted);
    LinkState &s = Link_State();
    s.Busy.store(1);
    platform::Event_Reset(s.Reply);
    uint8_t request[RequestCapacity];
    int length = s.RequestLength.load();
    for (int i = 0; i < length; ++i)
        request[i] = s.Request.Get(i);
    if (RequestSender send = sender.load())
        send(request, length);
    if (s.CurrentCommand.load() == ReleaseCommand) {
        platform::Sleep_Ms(ReleasePauseMs);
    } else if (platform::Event_Wait(s.Reply, WorkerWaitMs)) {
        Marks_Note(ExchangeMark::WorkerWoke);
    } else {
        uint8_t collected[ReceiveCapacity];
        int count = s.ReceivePosition.load();
        for (int i = 0; i < count; ++i)
            collected[i] = s.Receive.Get(i);
        Log_Frame(collected, count);
        Log_Close();
        s.StartWait.store(1);
    }
    platform::Event_Set(s.Done);
    s.Busy.store(0);
}

// The open port's worker when it runs; otherwise, as before any open or after a close, a
// thread for this exchange alone.
bool runWorker() {
    if (Worker_Wake()) {
        releaseLastWorker(nullptr);
        return true;
    }
    platform::Thread *worker = platform::Thread_Start(commandWorker, nullptr);
    releaseLastWorker(worker);
    return worker != nullptr;
}

} // namespace

bool Exchange_StartWorker() { return Worker_Start(commandWorker); }

void Exchange_StopWorker() { Worker_Stop(); }

void Exchange_SetSender(RequestSender newSender) { sender.store(newSender); }

bool Exchange_Run(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                  int copyFlag, uint8_t *replyData) {
    LinkState &s = Link_State();
    platform::LockGuard guard(s.CommandLock);
    if (s.Busy.load())
        return false;
    // Nothing can be exchanged before a port was opened; saying so beats a false success.
    if (!s.PortOpen.load())
        return false;
    if (requestLength < 0 || requestLength > RequestCapacity || (requestLength > 0 && !request))
        return false;

    Marks_Begin();
    s.Busy.store(1);
    s.CurrentCommand.store(command);
    for (int i = 0; i < requestLength; ++i)
        s.Request.Set(i, request[i]);
    s.RequestLength.store(requestLength);
    s.ExpectedReplyLength.store(replyLength);
    s.Receive.Clear(ReceiveClearedBytes);
    s.CopyFlag.store(copyFlag);
    s.ReceivePosition.store(0);
    s.StartWait.store(1);
    platform::Event_Reset(s.Done);

    bool result = true;
    if (!runWorker()) {
        s.Busy.store(0);
        return false;
    }
    const bool done = platform::Event_Wait(s.Done, CallerWaitMs);
    Marks_Note(ExchangeMark::CallerReturn);
    if (done) {
        // Waiting for the worker to clear the busy flag spares the next call a needless
        // busy refusal.
        const uint64_t deadline = platform::Clock_Ms() + WorkerEndWaitMs;
        while (s.Busy.load() && platform::Clock_Ms() < deadline)
            platform::Sleep_Ms(0);
    } else {
        result = false;
    }
    if (copyFlag && replyData)
        Exchange_ReadReplyData(replyData, ReplyDataSize);
    return result;
}

void Exchange_AwaitWorker() {
    LinkState &s = Link_State();
    uint64_t deadline = platform::Clock_Ms() + WorkerWaitMs + WorkerEndGraceMs;
    while (workerRunning(s) && platform::Clock_Ms() < deadline)
        platform::Sleep_Ms(1);
    if (!workerRunning(s))
        releaseLastWorker(nullptr);
}

uint8_t *Exchange_ReadReplyData(uint8_t *destination, int length) {
    const LinkState &s = Link_State();
    if (length > ReplyDataSize)
        length = ReplyDataSize;
    for (int i = 0; i < length; ++i)
        destination[i] = s.ReplyData.Get(i);
    return destination;
}

} // namespace serlink
