// Values of the halted program by C expression or register name ($a, $r7, $dptr, $pc),
// and assignments to scalar variables.
#pragma once

#include "host/debuginfo/model.h"
#include "host/debuginfo/values.h"

#include <string>

class Session;

// The value's text as gdb prints it; false with a reason.
bool Evaluation_Print(Session &session, const std::string &expression, debuginfo::Radix radix,
                      std::string *text, std::string *error);
// "a=1, b=<not saved>": the parameters of function as gdb shows them in a frame whose code
// is at pc. In frames above the innermost, parameters in registers or on the stack show as
// not saved or unknown (the callee has reused the registers); those at fixed addresses are
// read. Empty when the parameter names are not known.
std::string Evaluation_FrameArguments(Session &session, const debuginfo::Function &function,
                                      uint16_t pc, bool innermost);

// name = value for a variable or member of char, int, long or pointer type.
bool Evaluation_Assign(Session &session, const std::string &name, const std::string &value,
                       std::string *error);
