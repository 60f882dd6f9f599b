// Reads SDCC's debug records (the .cdb written with --debug) and the linker map beside
// them. Records the reader does not know are skipped; a known record it cannot read is an
// error naming the file and line.
#pragma once

#include "host/debuginfo/model.h"

#include <istream>
#include <optional>
#include <string>

namespace debuginfo {

// Reads name.cdb and name.map.
std::optional<DebugInfo> Cdb_ReadProgram(const std::string &cdbPath, std::string *error);

// The records of one .cdb text; fileName names it in errors.
bool Cdb_Parse(std::istream &in, const std::string &fileName, DebugInfo *info, std::string *error);

} // namespace debuginfo
