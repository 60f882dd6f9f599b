// Assembler text of a decoded instruction, as debuggers of this family print it:
// "mov a,#0x5a", "setb TR0", "lcall 0x0085 <tick>".
#pragma once

#include "mcs51isa/instruction.h"

#include <functional>
#include <string>

namespace mcs51isa {

// Names a code address ("tick", "main+4"); empty when the caller has no name for it.
using CodeNamer = std::function<std::string(uint16_t address)>;

// Mnemonic and registers in lower case, SFRs and SFR bits by their names, other addresses
// and data in hex, jump and call targets as absolute addresses. The name of a target, when
// nameCode gives one, follows the text in angle brackets.
std::string Disasm_Text(const Instruction &instruction, const CodeNamer &nameCode = {});

} // namespace mcs51isa
