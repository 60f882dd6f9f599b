// Functions by name and by address, and where a breakpoint on a function belongs.
#pragma once

#include "host/debuginfo/model.h"
#include "mcs51isa/instruction.h"

#include <optional>
#include <string>

namespace debuginfo {

// A global function, else a static one of that name.
const Function *Functions_Find(const DebugInfo &info, const std::string &name);

// The function whose code holds address; nullptr in code without records (start-up,
// library routines).
const Function *Functions_At(const DebugInfo &info, uint16_t address);

// Where "break function" stops: the entry, moved on to the function's next line record
// when every instruction before that record only sets up the function (saves registers,
// selects its bank, builds the stack frame, copies arguments into registers).
std::optional<uint16_t> Functions_BreakAddress(const DebugInfo &info, const Function &function,
                                               const mcs51isa::CodeReader &readCode);

} // namespace debuginfo
