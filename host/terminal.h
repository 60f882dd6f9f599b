// What qbhost asks of the terminal it runs on.
#pragma once

#include <cstddef>
#include <cstdio>

// True when the stream's file is a terminal.
bool Terminal_Is(FILE *stream);
// The terminal's width in columns; 0 when the stream is no terminal or does not say.
size_t Terminal_Columns(FILE *stream);
