// Source-level runs of the halted program: one C line into or over calls, and out of the
// current function. A line's straight code and the calls in it are run with the driver's
// go-until, which arms a slot of its own, to the first instruction that may leave the line;
// that one is stepped alone. The stack pointer tells a recursive call's or an interrupt's
// frame from the one the step began in.
#pragma once

#include <cstdint>
#include <optional>

class Session;

enum class RunEnd {
    Done,      // the line or function is finished
    Elsewhere, // a breakpoint or a stop request ended the run first
    NoLine,    // no line record at the PC: nothing was run
    Failed,    // the probe did not answer, or qbhost is quitting
};

// Runs one C line; into: enters calls of functions that have line records.
RunEnd Stepping_Line(Session &session, bool into);
// Runs until the current function returns to its caller.
RunEnd Stepping_Finish(Session &session);
// Runs until the program is at address with its stack pointer at sp or below: a go-until
// repeated while the address is reached in a deeper frame (the stack grows upwards).
RunEnd Stepping_RunTo(Session &session, uint16_t address, std::optional<uint8_t> sp);
