/*
 * Opens and closes the modeless dialog through its descriptor, whose window handle alone decides
 * which of the two a toggle does.
 */
#include "driver/ui/modeless_dlg.h"

namespace {

// The dialog has no functions to bring up to date.
void updateModelessDlg() {}

void closeModelessDlg(ModelessDlgDesc *descriptor) {
    // Must come before the handle is cleared, since the window is found through it.
    ModelessWindow_Close(*descriptor);
    descriptor->Reserved0 = 0;
    descriptor->Window = nullptr;
}

} // namespace

// The -1 values mean no place is saved yet.
ModelessDlgDesc ModelessDialog{0, nullptr, 0, -1, -1, -1, -1, updateModelessDlg, closeModelessDlg};

void ToggleModelessDlg(HostMenuEntry *entry) {
    ModelessDlgDesc *descriptor = entry ? entry->Dialog : nullptr;
    if (!descriptor)
        return;
    if (descriptor->Window)
        descriptor->Close(descriptor);
    else
        ModelessWindow_Open(*descriptor);
}
