// Running the target for the host: stop, step, go and go-until, with the breakpoints armed
// around each go and the host's window kept alive while the target runs.
#pragma once

#include <cstdint>

constexpr uint32_t Go_NoAddress = 0xFFFFFFFFu;

// Forgets cached target state: the registers, and the loaded marks of upper internal RAM
// and external data.
void Target_Invalidate();
// One instruction; 0 (and nothing sent) while the target is held in reset.
int Step_One();
// Runs until the target halts at a breakpoint slot's address, the host asks to stop or the
// probe stops answering; true in the last two cases.
bool Run_UntilHalt();
// A go until the code address, or with Go_NoAddress until a breakpoint or a stop.
void Go_Run(uint32_t untilAddress);
