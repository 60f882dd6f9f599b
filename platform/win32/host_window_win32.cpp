/*
 * Gives a host a message-only window whose messages reach a plain handler function. The handler
 * and its context sit in a heap binding stored in the window's user data, where the window
 * procedure finds them again. Sent messages reach the procedure directly; posted ones wait until
 * Ui_PumpMessage runs on the thread that created the window.
 */
#include "platform/ui.h"

#include <windows.h>

namespace platform {

namespace {

constexpr char WindowClassName[] = "QbHostWindow";

struct HandlerBinding {
    WindowHandler Handler;
    void *Context;
};

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    // Null for messages that arrive during creation, before the binding is stored; those take the
    // default path.
    auto *binding = reinterpret_cast<HandlerBinding *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (binding && message >= Ui_FirstHostMessage)
        return binding->Handler(binding->Context, message, first, second);
    return DefWindowProcA(window, message, first, second);
}

bool registerClassOnce() {
    // The static initializer runs once even when first calls coincide, and its result is kept, so
    // a failed registration is not tried again.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = WindowClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

WindowHandle Ui_CreateHostWindow(WindowHandler handler, void *context) {
    if (!handler || !registerClassOnce())
        return nullptr;
    // A message-only window: it needs no display and is never shown.
    HWND window = CreateWindowExA(0, WindowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return nullptr;
    // Allocated after the window exists, so the failure return above has nothing to free.
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new HandlerBinding{handler, context}));
    return window;
}

void Ui_DestroyHostWindow(WindowHandle window) {
    HWND handle = static_cast<HWND>(window);
    // Fetched first, because the user data cannot be read once the window is gone.
    auto *binding = reinterpret_cast<HandlerBinding *>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    // Messages still queued for the window are dropped by the system with it.
    DestroyWindow(handle);
    // Freed last, because DestroyWindow itself sends messages to the window procedure, which still
    // reads the binding.
    delete binding;
}

intptr_t Ui_SendMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    if (!window)
        return 0;
    return SendMessageA(static_cast<HWND>(window), message, first, second);
}

bool Ui_PostMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second) {
    // A null window would make it a message to the thread, which no host asked for.
    if (!window)
        return false;
    return PostMessageA(static_cast<HWND>(window), message, first, second) != 0;
}

bool Ui_PumpMessage(WindowHandle /*window*/) {
    MSG message;
    // The null filter takes messages for any window of the calling thread, and PeekMessageA
    // returns at once when none is pending.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

} // namespace platform
