// What dialog_user posts to dialog_host's window: one message per host request.
#pragma once

#include <windows.h>

constexpr char HostWindowClass[] = "QbDialogHost";

enum : UINT {
    Request_First = WM_APP + 1,
    Request_TargetSetup = Request_First, // DllUv3Cap 1 on the host's option text
    Request_FlashSetup,                  // DllUv3Cap 110
    Request_MenuRow,                     // the handler of menu row WPARAM
    Request_Connect,                     // AG_Init 0x100
    Request_EndSession,                  // AG_Init 0x40C; answers the option text
    Request_Poke,                        // ICE_WriteMem XDATA WPARAM = LPARAM
    Request_Peek,                        // ICE_ReadMem XDATA WPARAM, in hex
    Request_ActiveDialog,                // the host's active-dialog variable, in hex
    Request_Activate,                    // make the host's window the active one
    Request_Quit,
    Request_Last = Request_Quit,
};
