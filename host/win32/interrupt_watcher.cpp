#include "host/interrupt.h"

#include <windows.h>

namespace {

// The system runs this on a thread of its own for each event.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    Interrupt_Arrived();
    return TRUE;
}

} // namespace

void Interrupt_StartWatcher() { SetConsoleCtrlHandler(onConsoleControl, TRUE); }
