// Lines of standard input, read by a thread of their own so that waiting for the next one
// ends when qbhost is asked to end.
#pragma once

#include <string>

// Starts the reader. The reader's state outlives main: the thread may still wait in a read
// when the program ends.
void LineInput_Start();
// The same on a terminal: each line is read at the prompt only when the last one has run.
void LineInput_StartPrompt(const char *prompt);
// False at the end of the input or once an end was asked for.
bool LineInput_Next(std::string *line);
