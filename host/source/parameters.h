// A function's parameter names. SDCC's records give parameters and locals the same scope
// (level 1, block 0), so the names come from the function's definition in its source.
#pragma once

#include "host/source/program.h"

#include <optional>
#include <string>
#include <vector>

// The names in the parameter list that follows function in text (the definition, from
// its header line on); nothing when text holds no complete list.
std::optional<std::vector<std::string>> Parameters_FromDefinition(const std::string &text,
                                                                  const std::string &function);

// The parameter names of function, read from its source; nothing when the source or its
// definition is not found.
std::optional<std::vector<std::string>> Parameters_Names(const Program &program,
                                                         const debuginfo::Function &function);
