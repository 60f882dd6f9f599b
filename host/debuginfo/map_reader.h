// The symbol lines of the linker's map ("     00000019  _bp   _bp"): the only record of
// assembler-level names such as the frame pointer _bp and the stack's start.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>

namespace debuginfo {

std::map<std::string, uint32_t> Map_ReadSymbols(std::istream &in);

} // namespace debuginfo
