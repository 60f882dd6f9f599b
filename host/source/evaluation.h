// Values of the halted program by C expression or register name ($a, $r7, $dptr, $pc),
// and assignments to scalar variables.
#pragma once

#include "host/debuginfo/values.h"

#include <string>

class Session;

// The value's text as gdb prints it; false with a reason.
bool Evaluation_Print(Session &session, const std::string &expression, debuginfo::Radix radix,
                      std::string *text, std::string *error);
// name = value for a variable or member of char, int, long or pointer type.
bool Evaluation_Assign(Session &session, const std::string &name, const std::string &value,
                       std::string *error);
