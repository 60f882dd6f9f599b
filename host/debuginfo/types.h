// SDCC's type chains ("{6}DA6d,SC:U") and what the debugger needs of a type: its size and
// its C spelling.
#pragma once

#include "host/debuginfo/model.h"

#include <string>

namespace debuginfo {

// The chain inside the parentheses of an S:, F: or T: record. False when it is malformed;
// kinds the reader does not know become TypeKind::Unknown.
bool Types_Parse(const std::string &chain, TypeRef *type);

// No object of the 8051's 64 KB spaces is larger: records that say so are malformed.
constexpr int MaxObjectSize = 0x10000;

// Bytes the type takes in memory, at most MaxObjectSize; structs are looked up in info.
int Types_Size(const Type &type, const DebugInfo &info);

// "unsigned char", "struct point", "unsigned char __xdata *", "int [4]".
std::string Types_Name(const Type &type);

} // namespace debuginfo
