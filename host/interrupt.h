// Ctrl-C in qbhost. A thread of its own watches for it (on Windows the console control
// handler's thread); nothing is done in a signal handler. While a go runs, the first one
// posts a stop request to the host window, which the window answers on the thread that
// runs the go, as the debugger's stop button does. Any other asks qbhost to end: it does
// so after the driver call under way, releasing the link.
#pragma once

#include "platform/ui.h"

#include <cstdint>

// Around a go: the window and message number that carry the stop request.
void Interrupt_BeginGo(platform::WindowHandle window, uint32_t stopMessage);
void Interrupt_EndGo();
bool Interrupt_QuitRequested();
// Called when an end is asked for, from the watching thread; it must not block.
void Interrupt_OnQuit(void (*wake)());

// An editor's pause, from the thread that reads its requests: the runs of the target that
// one request makes (a source line's go-untils) are one run to it. The request stops the go
// under way or, between two of them, the next one; false when no run is under way.
void Interrupt_BeginRun();
void Interrupt_EndRun(); // drops a request that no go took
bool Interrupt_RequestStop();

// Starts the platform's watcher; call first in main, before any other thread starts.
void Interrupt_StartWatcher();
// What the watcher calls for each Ctrl-C.
void Interrupt_Arrived();
