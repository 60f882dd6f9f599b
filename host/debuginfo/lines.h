// The C line table: from file:line to code and back.
#pragma once

#include "host/debuginfo/model.h"

#include <optional>
#include <string>

namespace debuginfo {

struct LinePlace {
    std::string File;
    int Line = 0;
    uint16_t Address = 0;
};

// The first address of file:line (file by base name). A line without code moves on to the
// next line of the file that has code: the answer's Line says which.
std::optional<LinePlace> Lines_Find(const DebugInfo &info, const std::string &file, int line);

// The line whose code holds address: the closest line record at or below it in the same
// function. Of several records at one address the last is taken, since SDCC gives a
// function's header line and its first statement the same address.
std::optional<LinePlace> Lines_At(const DebugInfo &info, uint16_t address);

} // namespace debuginfo
