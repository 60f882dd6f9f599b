// The help that help and --help print, from the command table: each command with its
// arguments and help, wrapped at word boundaries.
#pragma once

#include "host/command_table.h"

#include <cstddef>
#include <string>

// The columns help fills: the terminal's width when standard output is one, else 80.
size_t Help_Columns();
// The text's words in lines of at most width columns (a longer word stands alone): the
// first line's text starts at firstColumn, the others after indent blanks. Line ends in the
// text start new paragraphs, each wrapped the same way.
std::string Help_Wrap(const std::string &text, size_t firstColumn, size_t indent, size_t width);
// Every command, one entry each: the list help prints.
std::string Help_CommandList(size_t width);
// One command with all its notes; an abbreviation also shows the command it stands for.
std::string Help_Command(const CommandRow &row, size_t width);
