// Running the target for the host: stop, step, go and go-until, with the breakpoints armed
// around each go and the host's window kept alive while the target runs.
#pragma once

#include <cstdint>

constexpr uint32_t Go_NoAddress = 0xFFFFFFFFu;

// Forgets cached target state: the registers and the loaded marks of every data byte.
void Target_Invalidate();
// One instruction; 0 (and nothing sent) while the target is held in reset.
int Step_One();
// How long a go polls a probe that answers nothing before it gives up; tests shorten it.
extern uint32_t Go_SilenceLimitMs;

enum class RunEnd {
    Halted,  // at a breakpoint slot's address
    Stopped, // the host asked to stop, and the target is seen halted
    Silent,  // the probe answered nothing for Go_SilenceLimitMs of polling
};
// Runs until the target halts at a slot's address, or halts after the host asked to stop,
// or the probe falls silent.
RunEnd Run_UntilHalt();
// A go until the code address, or with Go_NoAddress until a breakpoint or a stop.
void Go_Run(uint32_t untilAddress);
