// The stretch of a C line's code that runs in order from an address: stepping runs it with
// one go-until to its end instead of instruction by instruction.
#pragma once

#include "host/source/program.h"
#include "mcs51isa/instruction.h"

#include <cstdint>

struct StraightRun {
    // The instruction after the run: one that can leave it (a jump, branch or return, a
    // call being stepped into, a write of SP), or the first of another line's code.
    uint16_t End = 0;
    int Instructions = 0; // before End
    bool Calls = false;   // it calls functions, which the go-until runs over
    int StackChange = 0;  // bytes pushed less bytes popped on the way to End
};

bool StraightRun_IsCall(const mcs51isa::Instruction &instruction);
// A call that stepping into a line follows: one through a function pointer, or one to the
// entry of a function with line records.
bool StraightRun_Enters(const Program &program, const mcs51isa::Instruction &call);
// The run from pc, inside pc's line; into: the calls StraightRun_Enters names end it.
StraightRun StraightRun_From(const Program &program, uint16_t pc, bool into);
