// Everything qbhost prints for its commands goes through here: as text on stdout (errors on
// stderr), or in JSON mode gathered into one object per command on stdout.
#pragma once

#include <string>
#include <vector>

// GCC checks these as GNU printf formats (%zu also on MinGW); clang knows only printf's.
#if defined(__clang__)
#define OUTPUT_FORMAT(string, first) __attribute__((format(printf, string, first)))
#else
#define OUTPUT_FORMAT(string, first) __attribute__((format(gnu_printf, string, first)))
#endif

void Output_SetJson(bool json);
bool Output_IsJson();

// Text of the command under way, as printf would print it.
void Output_Print(const char *format, ...) OUTPUT_FORMAT(1, 2);
void Output_Text(const std::string &text);
// Writes what was printed so far, so that a reader of a pipe sees it now.
void Output_Flush();
// "qbhost: " and the message on stderr; in JSON mode also the error of the command under
// way, or an error object of its own outside one.
void Output_Error(const char *format, ...) OUTPUT_FORMAT(1, 2);
// A line on the session's course (connecting, its end), shown at the normal level; a tool
// learns the same from the results, so JSON mode leaves it out.
void Output_SessionLine(const char *format, ...) OUTPUT_FORMAT(1, 2);

// The span of one command: in JSON mode its object is written when it ends.
void Output_BeginCommand(const std::string &word, const std::vector<std::string> &arguments);
void Output_EndCommand(bool succeeded, bool timedOut);
