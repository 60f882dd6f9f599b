// The SDCC program of these tests (programs/*.c), its debug records, and a simulated 8051
// that runs it.
#pragma once

#include "host/debuginfo/expressions.h"
#include "host/debuginfo/model.h"
#include "mcs51/core.h"
#include "mcs51isa/instruction.h"

#include <string>

// The records of the program, read once; fails the current test when they cannot be read.
const debuginfo::DebugInfo &DebuggedProgram_Info();

// The number of the first line of programs/<file> that contains text.
int DebuggedProgram_LineOf(const std::string &file, const std::string &text);

// The program loaded into a core that starts from reset.
struct DebuggedTarget {
    mcs51::Core Core;

    DebuggedTarget();
    // Runs until the instruction at address is next; false when it is not reached.
    bool RunTo(uint16_t address);
    mcs51isa::CodeReader CodeReader() const;
    debuginfo::MemoryReader MemoryReader() const;
};
