// Message boxes, with a replaceable sink so that tests and command-line hosts can see
// (and answer) them instead of a window.
#pragma once

namespace platform {

// Style bits and answers, with the values the Windows message box uses.
constexpr unsigned MsgBox_Ok = 0x00;
constexpr unsigned MsgBox_OkCancel = 0x01;
constexpr unsigned MsgBox_IconError = 0x10;
constexpr unsigned MsgBox_IconWarning = 0x30;
constexpr unsigned MsgBox_IconExclamation = 0x30; // the same icon
constexpr unsigned MsgBox_IconInfo = 0x40;
constexpr int MsgBox_AnswerOk = 1;
constexpr int MsgBox_AnswerCancel = 2;

using MessageSink = int (*)(const char *caption, const char *text, unsigned style);

// Shows a modal message box owned by this module's owner window (none until one is set),
// or hands it to the installed sink.
int Ui_MessageBox(const char *caption, const char *text, unsigned style);
// Installs a sink (null restores the system's box); returns the previous one.
MessageSink Ui_SetMessageSink(MessageSink sink);

} // namespace platform

#include <cstdint>

namespace platform {

// Host windows: the window through which a debugger host receives the driver's output.
// On Windows the handle is a real HWND; elsewhere it is an object of this layer whose
// messages reach the handler given at creation. Messages sent are handled before the
// send returns; posted ones wait for a pump.
using WindowHandle = void *;
using WindowHandler = intptr_t (*)(void *context, uint32_t message, uintptr_t first,
                                   intptr_t second);

// The first message number free for a host's own use (WM_USER); lower ones belong to
// the system on Windows and never reach the handler there.
constexpr uint32_t Ui_FirstHostMessage = 0x0400;

WindowHandle Ui_CreateHostWindow(WindowHandler handler, void *context); // null on failure
void Ui_DestroyHostWindow(WindowHandle window); // posted messages not yet pumped are dropped
intptr_t Ui_SendMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
bool Ui_PostMessage(WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
// Dispatches one pending message of the calling thread (on POSIX: of the window); true
// when there was one.
bool Ui_PumpMessage(WindowHandle window);

// The window that owns this module's message boxes from now on; null for none. Each module
// that carries this layer has its own owner. A window that has gone owns nothing.
void Ui_SetMessageBoxOwner(WindowHandle owner);

} // namespace platform

namespace platform {

// Routes the message boxes of a library loaded at run time (named by the address of one
// of its functions), and of the libraries it loads afterwards, through this copy's
// Ui_MessageBox, so that a host program's sink sees them. Windows only: on POSIX every
// copy of this layer already writes its boxes to stderr, and this answers false.
bool Ui_CaptureLibraryMessageBoxes(const void *addressInLibrary);

} // namespace platform
