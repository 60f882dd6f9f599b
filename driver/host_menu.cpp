/*
 * Holds the driver's menu rows and walks them to refresh or close the dialogs they point to. Both
 * walks stop only at the end row, so a table without one would be read past its end.
 */
#include "driver/host_menu.h"

#include "driver/ui/modeless_dlg.h"
#include "driver/ui/settings_menu.h"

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
        // Window is tested so that a closed dialog is not closed again; the update walk has no
        // such test and calls Update either way.
        if (dialog && dialog->Window && dialog->Close)
            dialog->Close(dialog);
    }
}
