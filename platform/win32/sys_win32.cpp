/*
 * Maps the services onto Win32 objects: events are bare handles, locks are critical sections, and
 * threads use the system's own per-thread message queue. Thread_Start returns after the new thread
 * has made its queue, so Thread_Post can address it by id at once. Waiting for a message also
 * dispatches window messages, so a thread may own windows while it waits.
 */
#include "platform/sys.h"

#include <windows.h>

namespace platform {

// Handles are the Win32 objects themselves, so the calls stay the system's own.
Event *Event_Create() {
    return reinterpret_cast<Event *>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}
void Event_Destroy(Event *event) { CloseHandle(reinterpret_cast<HANDLE>(event)); }
void Event_Set(Event *event) { SetEvent(reinterpret_cast<HANDLE>(event)); }
void Event_Reset(Event *event) { ResetEvent(reinterpret_cast<HANDLE>(event)); }

bool Event_Wait(Event *event, uint32_t timeoutMs) {
    // WaitForever has the same value as INFINITE and passes through unchanged. A timeout and a
    // failed wait both give false.
    return WaitForSingleObject(reinterpret_cast<HANDLE>(event), timeoutMs) == WAIT_OBJECT_0;
}

struct Lock {
    CRITICAL_SECTION Section;
};

Lock *Lock_Create() {
    auto *lock = new Lock;
    InitializeCriticalSection(&lock->Section);
    return lock;
}

void Lock_Destroy(Lock *lock) {
    DeleteCriticalSection(&lock->Section);
    delete lock;
}

void Lock_Enter(Lock *lock) { EnterCriticalSection(&lock->Section); }
void Lock_Leave(Lock *lock) { LeaveCriticalSection(&lock->Section); }

struct Thread {
    // The handle serves for waiting and terminating, the id for posting messages.
    HANDLE Handle;
    DWORD Id;
};

namespace {

struct StartRecord {
    ThreadMain Main;
    void *Arg;
    HANDLE QueueReady;
};

DWORD WINAPI threadEntry(LPVOID raw) {
    // Copied because the record lives on the stack of Thread_Start, which may return as soon as
    // QueueReady is set.
    StartRecord start = *static_cast<StartRecord *>(raw);
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // creates the queue
    SetEvent(start.QueueReady);
    start.Main(start.Arg);
    return 0;
}

} // namespace

Thread *Thread_Start(ThreadMain main, void *arg) {
    StartRecord start{main, arg, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD id = 0;
    HANDLE handle = CreateThread(nullptr, 0, threadEntry, &start, 0, &id);
    if (!handle) {
        CloseHandle(start.QueueReady);
        return nullptr;
    }
    // Keeps start alive until the thread has copied it, and holds back the caller until posting
    // can succeed.
    WaitForSingleObject(start.QueueReady, INFINITE);
    CloseHandle(start.QueueReady);
    return new Thread{handle, id};
}

void Thread_Release(Thread *thread) {
    // Closing the handle does not stop the thread; it only gives up this reference to it.
    CloseHandle(thread->Handle);
    delete thread;
}

void Thread_Terminate(Thread *thread) {
    TerminateThread(thread->Handle, 0);
    Thread_Release(thread);
}

bool Thread_HasEnded(Thread *thread) {
    // A thread's handle becomes signalled when it ends, and the zero timeout makes this a test
    // without waiting.
    return WaitForSingleObject(thread->Handle, 0) == WAIT_OBJECT_0;
}

bool Thread_Post(Thread *thread, uint32_t id, uintptr_t first, uintptr_t second) {
    return PostThreadMessageA(thread->Id, id, static_cast<WPARAM>(first),
                              static_cast<LPARAM>(second)) != 0;
}

bool Thread_PostQuit(Thread *thread) { return Thread_Post(thread, WM_QUIT, 0, 0); }

bool Thread_GetMessage(ThreadMessage *message) {
    MSG msg;
    for (;;) {
        // GetMessageA returns 0 for WM_QUIT and -1 on error; both end the caller's loop, with the
        // output message left unwritten.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
            return false;
        // Messages posted to the thread carry no window and go to the caller. The others belong to
        // windows of this thread, so they are dispatched and the wait goes on.
        if (msg.hwnd == nullptr) {
            *message = {msg.message, static_cast<uintptr_t>(msg.wParam),
                        static_cast<uintptr_t>(msg.lParam)};
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void Sleep_Ms(uint32_t ms) { Sleep(ms); }
uint64_t Clock_Ms() { return GetTickCount64(); }

bool Process_Ending() {
    using ShutdownInProgress = BOOLEAN(WINAPI *)();
    // Looked up once, at the first call; if the export is not found the pointer stays null and the
    // answer is false.
    static const auto inProgress = reinterpret_cast<ShutdownInProgress>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
    return inProgress && inProgress();
}
void Debug_Text(const char *text) { OutputDebugStringA(text); }

} // namespace platform
