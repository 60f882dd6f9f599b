// Where the program stopped, as gdb tells it: "tick () at fw.c:16" and the source line
// "16\t    hits++;", or without a line record the address and its instruction.
#pragma once

#include "host/source/program.h"

#include <string>

// Lines ending in '\n'. header: the frame's line too, else only the source line (gdb leaves
// it out when a step stays in its function). program may be null: the address alone.
std::string StopReport_Text(const Program *program, uint16_t pc, bool header);

// "16\t    hits++;", or "16\tin fw.c" when the source file is not found.
std::string StopReport_SourceLine(const Program &program, const std::string &file, int line);
