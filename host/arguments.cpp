/*
 * Turns command words into checked numbers and addresses, and addresses back into listing text.
 * Both address readers choose a MemorySpace by its prefix letter and pass the remaining digits to
 * takeOffset, which has Argument_Number hold them to that space's size. Results are written only
 * on success; a refused address gets its reason in error.
 */
#include "host/arguments.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

const MemorySpace Space_Code = {'C', 0xFF, 0x10000, 4};
const MemorySpace Space_Xdata = {'X', 0x01, 0x10000, 4};
const MemorySpace Space_Direct = {'D', 0xF0, 0x100, 2};
const MemorySpace Space_Idata = {'I', 0xF3, 0x100, 2};

namespace {

const MemorySpace Spaces[] = {Space_Code, Space_Xdata, Space_Direct, Space_Idata};

// Points into Spaces, whose rows are copies, so a caller must compare the Prefix and not the
// pointer with &Space_Code.
const MemorySpace *spaceOf(char prefix) {
    for (const MemorySpace &space : Spaces)
        if (space.Prefix == std::toupper(static_cast<unsigned char>(prefix)))
            return &space;
    return nullptr;
}

bool hasPrefix(const std::string &text) { return text.size() >= 2 && text[1] == ':'; }

bool takeOffset(const std::string &text, const std::string &digits, const MemorySpace *space,
                TargetAddress *address, std::string *error) {
    int64_t offset = 0;
    if (!Argument_Number(digits, 0, space->Size - 1, &offset)) {
        *error = "bad address '" + text + "'";
        return false;
    }
    *address = TargetAddress{space, static_cast<uint32_t>(offset)};
    return true;
}

} // namespace

bool Argument_Number(const std::string &text, int64_t low, int64_t high, int64_t *value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // At most 12 digits, 48 bits even in hexadecimal, so strtoll cannot overflow. A bare 0x is not
    // taken as hexadecimal and fails at its x.
    if (digits.empty() || digits.size() > 12)
        return false;
    // Refuses the leading blanks and signs that strtoll would accept, so -1 is no number here.
    if (!std::isxdigit(static_cast<unsigned char>(digits[0])))
        return false;
    char *end = nullptr;
    const long long parsed = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool Argument_MemoryAddress(const std::string &text, TargetAddress *address, std::string *error) {
    const MemorySpace *space = hasPrefix(text) ? spaceOf(text[0]) : nullptr;
    if (!space) {
        *error = "address '" + text + "' needs its space: C:, X:, D: or I:";
        return false;
    }
    return takeOffset(text, text.substr(2), space, address, error);
}

bool Argument_CodeAddress(const std::string &text, TargetAddress *address, std::string *error) {
    if (!hasPrefix(text))
        return takeOffset(text, text, &Space_Code, address, error);
    const MemorySpace *space = spaceOf(text[0]);
    if (!space || space->Prefix != Space_Code.Prefix) {
        *error = "address '" + text + "' is not a code address";
        return false;
    }
    return takeOffset(text, text.substr(2), &Space_Code, address, error);
}

std::string Address_Text(const TargetAddress &address) {
    char text[16];
    // Digits pads the offset: 0x85 gives C:0x0085 in code space and D:0x85 in direct space.
    std::snprintf(text, sizeof text, "%c:0x%0*X", address.Space->Prefix, address.Space->Digits,
                  static_cast<unsigned>(address.Offset));
    return text;
}
