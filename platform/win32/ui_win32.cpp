/*
 * Shows the system's message box over a remembered owner window, held in an atomic so any thread
 * may set it.
 */
#include "platform/ui.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<HWND> messageBoxOwner{nullptr};
}

void Ui_SetMessageBoxOwner(WindowHandle owner) { messageBoxOwner = static_cast<HWND>(owner); }

int Ui_SystemMessageBox(const char *caption, const char *text, unsigned style) {
    HWND owner = messageBoxOwner;
    // MessageBoxA fails when given a destroyed owner, so the box is then shown without one.
    if (owner && !IsWindow(owner))
        owner = nullptr;
    return MessageBoxA(owner, text, caption, style);
}

} // namespace platform
