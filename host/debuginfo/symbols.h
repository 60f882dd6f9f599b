// Variables by name as code at some address sees them, and lists by pattern.
#pragma once

#include "host/debuginfo/model.h"

#include <optional>
#include <string>
#include <vector>

namespace debuginfo {

// `name` as seen from code at pc: a local or parameter of the function there, else a file
// static of its module, else a global. Without pc only globals and statics are seen.
// nullptr with the reason when there is none, or when SDCC kept no record of it.
const Symbol *Symbols_Lookup(const DebugInfo &info, const std::string &name,
                             std::optional<uint16_t> pc, std::string *refusal);

// Every variable code at pc sees: its function's locals, its module's statics, the globals.
std::vector<const Symbol *> Symbols_Visible(const DebugInfo &info, std::optional<uint16_t> pc);

// Globals and statics whose names match the regular expression (ECMAScript, searched),
// in name order. False with a reason for a bad expression.
bool Symbols_Matching(const DebugInfo &info, const std::string &pattern,
                      std::vector<const Symbol *> *found, std::string *error);
bool Functions_Matching(const DebugInfo &info, const std::string &pattern,
                        std::vector<const Function *> *found, std::string *error);

} // namespace debuginfo
