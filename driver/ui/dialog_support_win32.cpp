/*
 * Finds the module by the address of its own code, not the process's executable, and checks the
 * stored host window before use.
 */
#include "driver/ui/dialog_support_win32.h"

#include "driver/driver_state.h"

HINSTANCE Driver_Module() {
    HMODULE module = nullptr;
    // Takes no reference, so the handle must not be freed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Driver_Module), &module);
    return module;
}

HWND Dialog_Owner() {
    const HWND host = static_cast<HWND>(Driver.HostWindow);
    return host && IsWindow(host) ? host : nullptr;
}
