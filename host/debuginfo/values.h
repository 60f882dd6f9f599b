// Values printed the way gdb prints C: 3, -2, {x = 1, y = -2}, {0, 1, 2},
// (unsigned char __xdata *) 0x0001. SDCC stores multi-byte values low byte first.
#pragma once

#include "host/debuginfo/model.h"

#include <string>
#include <vector>

namespace debuginfo {

enum class Radix { Natural, Hex };

// bytes holds the value's Types_Size bytes as they lie in memory. Parts that cannot be
// shown (floats, types the reader does not know, bytes missing) are named in angle
// brackets in their place.
std::string Values_Format(const DebugInfo &info, const Type &type,
                          const std::vector<uint8_t> &bytes, Radix radix = Radix::Natural);

} // namespace debuginfo
