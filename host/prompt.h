// The interactive prompt on a terminal: line editing, history kept between sessions and,
// where the system's line editor offers it, completion of command names.
#pragma once

#include <string>
#include <vector>

// Loads the history and notes the terminal's settings; Prompt_End restores both.
void Prompt_Begin();
// Shows the prompt and reads one line; false at the end of the input.
bool Prompt_ReadLine(const char *prompt, std::string *line);
// The names completed after a command word: the loaded program's functions, files and
// variables. Set only between two lines, never while one is being read.
void Prompt_SetNames(std::vector<std::string> names);
// Saves the history and puts the terminal back as Prompt_Begin found it.
void Prompt_End();
