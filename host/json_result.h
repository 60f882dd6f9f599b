// The results of qbhost's commands as JSON, one object a line: the command and its
// arguments, success, error, the lines it printed and the fields it added.
#pragma once

#include <string>
#include <vector>

// Opens the result of a command; commands run by a command (source) nest.
void JsonResult_Begin(const std::string &command, const std::vector<std::string> &arguments);
// Printed text, split into lines. Outside a command the complete lines come back as output
// events to be written at once.
std::string JsonResult_AddText(const std::string &text);
// A message the command said on stderr; outside a command an error event comes back.
std::string JsonResult_AddError(const std::string &message);
// Closes the innermost result: its line, without the line end.
std::string JsonResult_End(bool succeeded, bool timedOut);
