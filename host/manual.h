// qbhost's manual page and its bash completion, made from the command table and the global
// options when qbhost is built, so that neither drifts from help.
#pragma once

#include <string>

// The page in roff, section 1.
std::string Manual_Page();
// A bash completion script: command words, options, and files or folders where a command
// or an option takes one.
std::string Manual_BashCompletion();
