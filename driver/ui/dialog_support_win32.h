// What the driver's Win32 dialogs share: the module holding their templates and bitmaps,
// and the host window that owns the modal ones.
#pragma once

#include <windows.h>

HINSTANCE Driver_Module();
// The host's window while it exists, else none.
HWND Dialog_Owner();
