/*
 * Prints a value from its raw bytes by recursion over its type. Values_Format starts format at
 * offset 0; arrays and structs call it again for each element or member with an offset into the
 * same byte vector, and each call checks its own range first. Numbers pass through littleEndian
 * and integer, pointers through hex whatever the radix.
 */
#include "host/debuginfo/values.h"

#include "host/debuginfo/types.h"

#include <cstdio>

namespace debuginfo {

namespace {

std::string hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

// Goes from the highest byte down: 34 12 in memory becomes 0x12, then 0x1234. The caller must have
// checked that size bytes lie behind at.
uint64_t littleEndian(const std::vector<uint8_t> &bytes, size_t at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Keeps the low bits and, for a signed value whose top bit is set, fills all bits above them: 0xFE
// with 8 bits is printed as -2. Hex shows the masked bits without a sign. bits must be at least 1.
std::string integer(uint64_t raw, int bits, bool isUnsigned, Radix radix) {
    const uint64_t mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
    raw &= mask;
    if (radix == Radix::Hex)
        return hex(raw, 1);
    if (isUnsigned || !(raw >> (bits - 1) & 1))
        return std::to_string(raw);
    return std::to_string(static_cast<int64_t>(raw | ~mask));
}

std::string format(const DebugInfo &info, const Type &type, const std::vector<uint8_t> &bytes,
                   size_t at, Radix radix) {
    const int size = Types_Size(type, info);
    if (at + static_cast<size_t>(size) > bytes.size())
        return "<unreadable>";
    switch (type.Kind) {
    case TypeKind::Char:
    case TypeKind::Short:
    case TypeKind::Int:
    case TypeKind::Long:
        return integer(littleEndian(bytes, at, size), size * 8, type.Unsigned, radix);
    case TypeKind::Sbit:
        return integer(bytes[at] & 1, 1, true, radix);
    case TypeKind::Bitfield:
        // The shift brings the field down to bit 0 and integer masks off its neighbours: 0x1A with
        // start 3 and width 2 gives 3, or -1 when signed.
        return integer(littleEndian(bytes, at, size) >> type.BitStart, type.BitWidth, type.Unsigned,
                       radix);
    case TypeKind::Pointer: {
        const bool generic = type.PointsInto == AddressSpace::Generic;
        return std::string("(")
            .append(Types_Name(type))
            .append(") ")
            .append(hex(littleEndian(bytes, at, size), generic ? 6 : 4));
    }
    case TypeKind::Array: {
        const int step = Types_Size(*type.Element, info);
        std::string text = "{";
        for (int i = 0; i < type.Count; ++i) {
            if (i > 0)
                text += ", ";
            text += format(info, *type.Element, bytes, at + static_cast<size_t>(i * step), radix);
        }
        return text + "}";
    }
    case TypeKind::Struct: {
        const auto found = info.Structs.find(type.StructName);
        if (found == info.Structs.end())
            return "<incomplete struct " + type.StructName + ">";
        std::string text = "{";
        for (const Member &member : found->second.Members) {
            // Text longer than the opening brace means that a member has already been written.
            if (text.size() > 1)
                text += ", ";
            text += member.Name + " = ";
            text +=
                format(info, *member.Type, bytes, at + static_cast<size_t>(member.Offset), radix);
        }
        return text + "}";
    }
    case TypeKind::Float:
        return "<float: not supported>";
    default:
        return std::string("<").append(Types_Name(type)).append(">");
    }
}

} // namespace

std::string Values_Format(const DebugInfo &info, const Type &type,
                          const std::vector<uint8_t> &bytes, Radix radix) {
    return format(info, type, bytes, 0, radix);
}

} // namespace debuginfo
