#include "host/interrupt.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex goLock;
platform::WindowHandle goWindow = nullptr; // set while a go runs
uint32_t goStopMessage = 0;
bool stopPosted = false;
std::atomic<bool> quitRequested{false};
std::atomic<void (*)()> wakeOnQuit{nullptr};

} // namespace

void Interrupt_BeginGo(platform::WindowHandle window, uint32_t stopMessage) {
    std::lock_guard guard(goLock);
    goWindow = window;
    goStopMessage = stopMessage;
    stopPosted = false;
}

void Interrupt_EndGo() {
    std::lock_guard guard(goLock);
    goWindow = nullptr;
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
    quitRequested = true;
    // A go still running is stopped, so that qbhost can end.
    if (goWindow)
        platform::Ui_PostMessage(goWindow, goStopMessage, 0, 0);
    if (void (*wake)() = wakeOnQuit)
        wake();
}
