// The placeholder modeless dialog behind the "Modeless Dialog" menu row.
#pragma once

#include "driver/host_records.h"

// Its descriptor, handed to the host with the menu; the saved place outlives the window.
extern ModelessDlgDesc ModelessDialog;

// The row's handler: opens the row's dialog, or closes it when it is open.
void ToggleModelessDlg(HostMenuEntry *entry);

// The dialog's window, one at a time: a dialog from the driver's template on Windows, none
// elsewhere. Opening stores the window in the descriptor; closing sends it the close
// message, on which it saves its place in the descriptor and goes, and forgets it.
void ModelessWindow_Open(ModelessDlgDesc &descriptor);
void ModelessWindow_Close(ModelessDlgDesc &descriptor);
