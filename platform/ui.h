// Message boxes, with a replaceable sink so that tests and command-line hosts can see
// (and answer) them instead of a window.
#pragma once

namespace platform {

// Style bits and answers, with the values the Windows message box uses.
constexpr unsigned MsgBox_Ok = 0x00;
constexpr unsigned MsgBox_IconError = 0x10;
constexpr unsigned MsgBox_IconWarning = 0x30;
constexpr unsigned MsgBox_IconInfo = 0x40;
constexpr int MsgBox_AnswerOk = 1;

using MessageSink = int (*)(const char* caption, const char* text, unsigned style);

// Shows a modal message box with no owner window, or hands it to the installed sink.
int Ui_MessageBox(const char* caption, const char* text, unsigned style);
// Installs a sink (null restores the system's box); returns the previous one.
MessageSink Ui_SetMessageSink(MessageSink sink);

} // namespace platform
