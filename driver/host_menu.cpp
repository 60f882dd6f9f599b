#include "driver/host_menu.h"

#include "driver/host_output.h"

namespace {

// The two dialogs behind the menu rows are not part of this driver version yet; a choice
// tells the user so instead of doing nothing.
void RunTargetSettings(HostMenuEntry * /*entry*/) {
    Host_Print("*** Error: %s\n", "the Target Settings dialog is not available in this version");
}

void ToggleModelessDlg(HostMenuEntry * /*entry*/) {
    Host_Print("*** Error: %s\n", "the Modeless Dialog is not available in this version");
}

ModelessDlgDesc ModelessDialog{0, nullptr, 0, -1, -1, -1, -1, nullptr, nullptr};

} // namespace

HostMenuEntry HostMenu[] = {
    {HostMenu_Entry, "Target Settings", RunTargetSettings, {0, 0}, nullptr},
    {HostMenu_Entry, "Modeless Dialog", ToggleModelessDlg, {0, 0}, &ModelessDialog},
    {HostMenu_End, nullptr, nullptr, {0, 0}, nullptr},
};

void Menu_UpdateDialogs() { Menu_UpdateDialogsOf(HostMenu); }

void Menu_CloseDialogs() { Menu_CloseDialogsOf(HostMenu); }

void Menu_UpdateDialogsOf(const HostMenuEntry *table) {
    for (const HostMenuEntry *entry = table; entry->Kind != HostMenu_End; ++entry) {
        if (entry->Dialog && entry->Dialog->Update)
            entry->Dialog->Update();
    }
}

void Menu_CloseDialogsOf(const HostMenuEntry *table) {
    for (const HostMenuEntry *entry = table; entry->Kind != HostMenu_End; ++entry) {
        ModelessDlgDesc *dialog = entry->Dialog;
        if (dialog && dialog->Window && dialog->Close)
            dialog->Close(dialog);
    }
}
