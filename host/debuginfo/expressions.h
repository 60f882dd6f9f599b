// The value expressions a debugger prints: name, s.member, p->member, a[i], *p, &v, and
// their combinations. Resolving one says which bytes to read where, and with which type;
// the caller's reader fetches them.
#pragma once

#include "host/debuginfo/model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace debuginfo {

struct Location {
    AddressSpace Space =
        AddressSpace::None; // AddressSpace::Register: one byte from each of RegisterAddresses
    uint32_t Address = 0;
    std::vector<uint32_t> RegisterAddresses; // internal RAM addresses, low byte first
};

// Fills bytes with count bytes from space at address (AddressSpace::Register: one register, by
// its internal RAM address). False when they cannot be read.
using MemoryReader = std::function<bool(AddressSpace space, uint32_t address, size_t count,
                                        std::vector<uint8_t> *bytes)>;

struct Value {
    TypeRef Type;
    std::vector<uint8_t> Bytes;    // as they lie in memory, low byte first
    std::optional<Location> Where; // none for computed values such as &v
};

// Evaluates expression as code at pc sees it. Nothing with a clear reason when the
// expression is malformed, names what SDCC left undescribed, or cannot be read. Locals on
// the stack are found from the frame pointer _bp, which holds their frame once the
// function's prologue has run (from its break address on).
std::optional<Value> Expressions_Evaluate(const DebugInfo &info, const std::string &expression,
                                          std::optional<uint16_t> pc, const MemoryReader &read,
                                          std::string *error);

} // namespace debuginfo
