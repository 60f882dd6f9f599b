// Operating-system services shared by the kit's components: events, locks, threads with
// message queues, sleeping and debug text. Win32 and POSIX implementations live beside it.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t WaitForever = 0xFFFFFFFFu;

// Manual-reset event, created unsignalled.
struct Event;
Event *Event_Create();
void Event_Destroy(Event *event);
void Event_Set(Event *event);
void Event_Reset(Event *event);
// True when the event is signalled within timeoutMs.
bool Event_Wait(Event *event, uint32_t timeoutMs);

// Recursive lock (a critical section on Windows).
struct Lock;
Lock *Lock_Create();
void Lock_Destroy(Lock *lock);
void Lock_Enter(Lock *lock);
void Lock_Leave(Lock *lock);

class LockGuard {
  public:
    explicit LockGuard(Lock *lock) : lock_(lock) { Lock_Enter(lock_); }
    ~LockGuard() { Lock_Leave(lock_); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

  private:
    Lock *lock_;
};

// A thread with a message queue that exists before Thread_Start returns, so messages
// posted right after the start are never lost.
struct Thread;
using ThreadMain = void (*)(void *arg);
Thread *Thread_Start(ThreadMain main, void *arg); // null when the thread was not created
void Thread_Release(Thread *thread);              // forget the handle; the thread runs on
void Thread_Terminate(Thread *thread);            // last resort; releases the handle
// True once the thread has ended, by returning or because the system ended it (as it ends
// every other thread when a process exits). Never waits.
bool Thread_HasEnded(Thread *thread);

struct ThreadMessage {
    uint32_t Id;
    uintptr_t First;
    uintptr_t Second;
};
bool Thread_Post(Thread *thread, uint32_t id, uintptr_t first, uintptr_t second);
bool Thread_PostQuit(Thread *thread);
// Waits for the calling thread's next message; false once the quit message arrives.
bool Thread_GetMessage(ThreadMessage *message);

void Sleep_Ms(uint32_t ms);
uint64_t Clock_Ms(); // monotonic milliseconds

// True once the process has begun to end and the system is detaching its libraries: their
// other threads are gone, and a library loaded later than the caller may already be gone.
bool Process_Ending();

// Text for a debugger: OutputDebugString on Windows; stderr on POSIX when
// QB_DEBUG_TEXT is set in the environment.
void Debug_Text(const char *text);

} // namespace platform

namespace platform {

// A library bound at run time by file name.
struct Lib;
// Loads the library the way the system's loader finds it. On POSIX, a bare file name the
// loader cannot find is also looked for beside the module this code is linked into, as
// Windows looks beside the program. Null when not found.
Lib *Lib_Load(const char *fileName);
// Address of an exported name; null when the library lacks it.
void *Lib_Symbol(Lib *lib, const char *name);
void Lib_Free(Lib *lib);

} // namespace platform
