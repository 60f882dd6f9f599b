// The driver's menu in the host, and the walks over its dialog descriptors.
#pragma once

#include "driver/host_records.h"

// The table handed to the host: its rows, then the end entry.
extern HostMenuEntry HostMenu[];

// Calls the update routine of every row's dialog.
void Menu_UpdateDialogs();
// Closes every row's dialog that is open.
void Menu_CloseDialogs();

// The same walks over any table that ends with the end entry.
void Menu_UpdateDialogsOf(const HostMenuEntry *table);
void Menu_CloseDialogsOf(const HostMenuEntry *table);
