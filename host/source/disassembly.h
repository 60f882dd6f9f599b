// The program's instructions as text, from the code bytes of its image, with code
// addresses named by the functions that hold them.
#pragma once

#include "host/source/program.h"

#include <string>

struct DisassembledLine {
    uint16_t Address = 0;
    uint8_t Length = 1;
    std::string Text; // "lcall 0x0085 <tick>"
};

DisassembledLine Disassembly_At(const Program &program, uint16_t address);

// "tick", "tick+4"; empty outside functions with records.
std::string Disassembly_Name(const Program &program, uint16_t address);
