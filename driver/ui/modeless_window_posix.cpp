#include "driver/ui/modeless_dlg.h"

// No windows on this system: the dialog never opens.
void ModelessWindow_Open(ModelessDlgDesc & /*descriptor*/) {}

void ModelessWindow_Close(ModelessDlgDesc & /*descriptor*/) {}
