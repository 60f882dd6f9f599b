/*
 * Builds events, recursive locks and threads with message queues from pthreads and the C++
 * library's mutexes and condition variables. A thread and its handle share one reference-counted
 * core: posts append to its queue under its mutex and wake the reader, which finds the core
 * through a thread-local pointer. Thread_GetMessage therefore works only on a thread begun by
 * Thread_Start.
 */
#include "platform/sys.h"

#include <pthread.h>
#include <time.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

struct Event {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Signalled = false;
};

Event *Event_Create() { return new Event; }
void Event_Destroy(Event *event) { delete event; }

void Event_Set(Event *event) {
    std::lock_guard guard(event->Mutex);
    event->Signalled = true;
    // Wakes all waiters, because the event stays signalled until Event_Reset.
    event->Changed.notify_all();
}

void Event_Reset(Event *event) {
    std::lock_guard guard(event->Mutex);
    event->Signalled = false;
}

bool Event_Wait(Event *event, uint32_t timeoutMs) {
    std::unique_lock guard(event->Mutex);
    auto signalled = [event] { return event->Signalled; };
    if (timeoutMs == WaitForever) {
        event->Changed.wait(guard, signalled);
        return true;
    }
    // The predicate is tested again after each wake, so a spurious one does not end the wait
    // early. The result is the flag's state at the end, and a timeout of 0 merely polls it.
    return event->Changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), signalled);
}

struct Lock {
    std::recursive_mutex Mutex;
};

Lock *Lock_Create() { return new Lock; }
void Lock_Destroy(Lock *lock) { delete lock; }
void Lock_Enter(Lock *lock) { lock->Mutex.lock(); }
void Lock_Leave(Lock *lock) { lock->Mutex.unlock(); }

namespace {

constexpr uint32_t QuitMessage = 0x12; // the value Windows gives its quit message

// Shared by the handle and the running thread, so either may go first.
struct ThreadCore {
    pthread_t Id{};
    ThreadMain Main = nullptr;
    void *Arg = nullptr;
    std::mutex Mutex;
    std::condition_variable Arrived;
    std::deque<ThreadMessage> Queue;
    bool Ended = false;
};

thread_local ThreadCore *currentThread = nullptr;

void *threadEntry(void *raw) {
    // Takes this thread's own reference before freeing the heap carrier, so the core outlives a
    // Thread_Release made while the thread runs.
    auto core = *static_cast<std::shared_ptr<ThreadCore> *>(raw);
    delete static_cast<std::shared_ptr<ThreadCore> *>(raw);
    currentThread = core.get();
    core->Main(core->Arg);
    // Declared after core and so destroyed before it: the mutex is unlocked before the last
    // reference can free it.
    std::lock_guard guard(core->Mutex);
    core->Ended = true; // later posts fail, as they do to an ended Windows thread
    return nullptr;
}

} // namespace

struct Thread {
    std::shared_ptr<ThreadCore> Core;
};

Thread *Thread_Start(ThreadMain main, void *arg) {
    auto core = std::make_shared<ThreadCore>();
    core->Main = main;
    core->Arg = arg;
    // threadEntry owns and deletes this copy once the thread exists; it is deleted here only when
    // creation fails.
    auto *handover = new std::shared_ptr<ThreadCore>(core);
    if (pthread_create(&core->Id, nullptr, threadEntry, handover) != 0) {
        delete handover;
        return nullptr;
    }
    // Nothing joins the thread, so it is detached to let the system reclaim its resources when it
    // ends.
    pthread_detach(core->Id);
    return new Thread{core};
}

void Thread_Release(Thread *thread) { delete thread; }

void Thread_Terminate(Thread *thread) {
    pthread_cancel(thread->Core->Id);
    Thread_Release(thread);
}

bool Thread_HasEnded(Thread *thread) {
    ThreadCore &core = *thread->Core;
    std::lock_guard guard(core.Mutex);
    return core.Ended;
}

bool Thread_Post(Thread *thread, uint32_t id, uintptr_t first, uintptr_t second) {
    ThreadCore &core = *thread->Core;
    std::lock_guard guard(core.Mutex);
    // Tested under the mutex that threadEntry holds when it sets the flag, so no message is queued
    // after the end is recorded.
    if (core.Ended)
        return false;
    core.Queue.push_back({id, first, second});
    core.Arrived.notify_all();
    return true;
}

bool Thread_PostQuit(Thread *thread) { return Thread_Post(thread, QuitMessage, 0, 0); }

bool Thread_GetMessage(ThreadMessage *message) {
    ThreadCore &core = *currentThread;
    std::unique_lock guard(core.Mutex);
    // Messages posted before the thread got here satisfy the predicate at once, so an earlier
    // notification is not missed.
    core.Arrived.wait(guard, [&core] { return !core.Queue.empty(); });
    *message = core.Queue.front();
    core.Queue.pop_front();
    // Quit takes its turn in the queue, so messages posted before it are still delivered first.
    return message->Id != QuitMessage;
}

void Sleep_Ms(uint32_t ms) {
    // 1500 ms becomes 1 s and 500000000 ns; the split keeps the nanoseconds below one billion, as
    // nanosleep requires.
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the time left in delay, and the next
    // round sleeps just that remainder.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

uint64_t Clock_Ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Exit handlers run before any library is unloaded, in reverse order of registration, so
// a library loaded later is still there for an earlier one's handler.
bool Process_Ending() { return false; }

void Debug_Text(const char *text) {
    if (std::getenv("QB_DEBUG_TEXT"))
        std::fprintf(stderr, "%s\n", text);
}

} // namespace platform
