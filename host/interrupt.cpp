/*
 * Turns pauses and Ctrl-C into a stop message for the window of the go under way, or into a
 * request to quit. One mutex guards the window and the flags, as requests come from other threads
 * than the go's. A run brackets its goes: Interrupt_BeginRun, then Interrupt_BeginGo and
 * Interrupt_EndGo for each, then Interrupt_EndRun.
 */
#include "host/interrupt.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex goLock;
platform::WindowHandle goWindow = nullptr; // set while a go runs
uint32_t goStopMessage = 0;
bool stopPosted = false;
bool runUnderWay = false;
bool stopPending = false; // a pause that came between two goes of one run
std::atomic<bool> quitRequested{false};
std::atomic<void (*)()> wakeOnQuit{nullptr};

} // namespace

void Interrupt_BeginGo(platform::WindowHandle window, uint32_t stopMessage) {
    std::lock_guard guard(goLock);
    goWindow = window;
    goStopMessage = stopMessage;
    // A pause kept from between two goes counts as this go's stop, so a Ctrl-C now asks to quit.
    stopPosted = stopPending;
    if (stopPending)
        platform::Ui_PostMessage(goWindow, goStopMessage, 0, 0);
    stopPending = false;
}

void Interrupt_EndGo() {
    std::lock_guard guard(goLock);
    goWindow = nullptr;
}

void Interrupt_BeginRun() {
    std::lock_guard guard(goLock);
    runUnderWay = true;
    stopPending = false;
}

void Interrupt_EndRun() {
    std::lock_guard guard(goLock);
    runUnderWay = stopPending = false;
}

bool Interrupt_RequestStop() {
    std::lock_guard guard(goLock);
    if (!runUnderWay)
        return false;
    if (!goWindow)
        stopPending = true;
    else if (!stopPosted) {
        // One message per go: a second pause returns true but posts nothing.
        stopPosted = true;
        platform::Ui_PostMessage(goWindow, goStopMessage, 0, 0);
    }
    return true;
}

bool Interrupt_QuitRequested() { return quitRequested; }

void Interrupt_OnQuit(void (*wake)()) { wakeOnQuit = wake; }

void Interrupt_Arrived() {
    std::lock_guard guard(goLock);
    if (goWindow && !stopPosted) {
        stopPosted = true;
        platform::Ui_PostMessage(goWindow, goStopMessage, 0, 0);
        return;
    }
    // Set before the wake call, so that the woken waiter finds it true.
    quitRequested = true;
    // A go still running is stopped, so that qbhost can end.
    if (goWindow)
        platform::Ui_PostMessage(goWindow, goStopMessage, 0, 0);
    if (void (*wake)() = wakeOnQuit)
        wake();
}
