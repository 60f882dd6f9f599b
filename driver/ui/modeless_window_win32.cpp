#include "driver/driver_state.h"
#include "driver/ui/dialog_support_win32.h"
#include "driver/ui/modeless_dlg.h"
#include "driver/ui/resource_ids.h"

#include <windows.h>

namespace {

class CModelessDlg {
  public:
    explicit CModelessDlg(ModelessDlgDesc &descriptor) : descriptor_(descriptor) {}

    // No parent: the dialog stands beside the host's windows.
    HWND Create() {
        return CreateDialogParamA(Driver_Module(), MAKEINTRESOURCEA(IDD_MODELESS), nullptr,
                                  procedure, reinterpret_cast<LPARAM>(this));
    }

  private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM first, LPARAM second);
    void place(HWND window) const;
    void close(HWND window);
    void setActive(HWND window, bool active) const;

    ModelessDlgDesc &descriptor_;
};

// The driver's one modeless dialog object; it frees itself once its window is gone.
CModelessDlg *openDialog = nullptr;

// Centred on the screen the first time, then where it was last closed.
void CModelessDlg::place(HWND window) const {
    if (descriptor_.Left == -1) {
        RECT frame, workArea;
        GetWindowRect(window, &frame);
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        SetWindowPos(window, nullptr, workArea.left + (workArea.right - workArea.left - width) / 2,
                     workArea.top + (workArea.bottom - workArea.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MoveWindow(window, descriptor_.Left, descriptor_.Top, descriptor_.Right - descriptor_.Left,
               descriptor_.Bottom - descriptor_.Top, FALSE);
}

void CModelessDlg::close(HWND window) {
    RECT frame;
    if (GetWindowRect(window, &frame)) {
        descriptor_.Left = frame.left;
        descriptor_.Top = frame.top;
        descriptor_.Right = frame.right;
        descriptor_.Bottom = frame.bottom;
    }
    descriptor_.Window = nullptr;
    DestroyWindow(window);
}

// The host routes its keyboard messages to the active modeless dialog it is told of.
void CModelessDlg::setActive(HWND window, bool active) const {
    platform::WindowHandle *hostVariable = Driver.HostActiveDialog;
    if (!hostVariable)
        return;
    if (active)
        *hostVariable = window;
    else if (*hostVariable == window)
        *hostVariable = nullptr;
}

INT_PTR CALLBACK CModelessDlg::procedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, second);
        reinterpret_cast<CModelessDlg *>(second)->place(window);
        return TRUE;
    }
    auto *self = reinterpret_cast<CModelessDlg *>(GetWindowLongPtrA(window, DWLP_USER));
    if (!self)
        return FALSE;
    switch (message) {
    case WM_ACTIVATE:
        self->setActive(window, LOWORD(first) != WA_INACTIVE);
        return FALSE;
    case WM_COMMAND: // Enter and Escape close it as the close box does
        if (LOWORD(first) != IDOK && LOWORD(first) != IDCANCEL)
            return FALSE;
        [[fallthrough]];
    case WM_CLOSE:
        self->close(window);
        return TRUE;
    case WM_NCDESTROY:
        // Never leave the host a handle that is gone.
        self->setActive(window, false);
        SetWindowLongPtrA(window, DWLP_USER, 0);
        if (openDialog == self)
            openDialog = nullptr;
        delete self;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void ModelessWindow_Open(ModelessDlgDesc &descriptor) {
    if (openDialog)
        return;
    auto *dialog = new CModelessDlg(descriptor);
    openDialog = dialog;
    const HWND window = dialog->Create();
    if (!window) {
        // A window made and destroyed again has already freed the object.
        if (openDialog == dialog)
            delete dialog;
        openDialog = nullptr;
        return;
    }
    descriptor.Window = window;
}

void ModelessWindow_Close(ModelessDlgDesc &descriptor) {
    const HWND window = static_cast<HWND>(descriptor.Window);
    if (window && IsWindow(window))
        SendMessageA(window, WM_CLOSE, 0, 0);
    openDialog = nullptr;
}
