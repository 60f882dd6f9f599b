// The call stack of the halted program, found from its stack: SDCC keeps no frame records,
// so return addresses are recognised by the call instruction before them.
#pragma once

#include "host/source/program.h"

#include <cstdint>
#include <functional>
#include <vector>

struct Frame {
    uint16_t PC = 0;
    int Interrupt = -1;     // a marker frame: the handler above was entered by interrupt N
    uint8_t ReturnSlot = 0; // frames above 0: the address of the return address's high byte
};

// Reads count bytes of internal RAM from address; false when they cannot be read.
using StackReader = std::function<bool(uint8_t address, size_t count, std::vector<uint8_t> *)>;

// SDCC calls through a function pointer with an LCALL to target inside the caller's own
// code, which pushes the pointer and returns into the callee: true for such a call, whose
// callee returns to returnAddress.
bool Frames_CallsThroughPointer(const Program &program, uint16_t returnAddress, uint16_t target);

// Frame 0 at pc, then each caller, down to main or to the stack's start. sp is the program's
// stack pointer. False when the stack cannot be read.
bool Frames_Walk(const Program &program, uint16_t pc, uint8_t sp, const StackReader &read,
                 std::vector<Frame> *frames);
