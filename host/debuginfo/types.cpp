/*
 * Turns SDCC's type chains into linked Type nodes and answers their size and C spelling.
 * Types_Parse checks the chain's frame and splits it at the commas; specifier makes the innermost
 * node from the last part, then wrap puts each earlier part around it, so the leftmost declarator
 * ends up outermost. Types_Size and Types_Name later walk down the same Element links. Malformed
 * text fails the parse and leaves the caller's type untouched, while an unfamiliar letter only
 * yields an Unknown node.
 */
#include "host/debuginfo/types.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace debuginfo {

namespace {

// Reads the decimal number at the start of text and ignores what follows it, so "6d" gives 6. Text
// without digits, negative numbers and those above 0xFFFF fail and leave count as it was.
bool parseCount(const std::string &text, int *count) {
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0 || value > 0xFFFF)
        return false;
    *count = static_cast<int>(value);
    return true;
}

std::optional<AddressSpace> pointerSpace(char letter) {
    switch (letter) {
    case 'G':
        return AddressSpace::Generic;
    case 'C':
        return AddressSpace::Code;
    case 'X':
        return AddressSpace::Xdata;
    case 'D':
        return AddressSpace::Data;
    case 'I':
        return AddressSpace::Idata;
    case 'P':
        return AddressSpace::Pdata;
    default:
        return std::nullopt;
    }
}

// One declarator ("DA6d", "DX") wrapped around the type built so far.
bool wrap(const std::string &token, TypeRef inner, TypeRef *outer) {
    auto type = std::make_shared<Type>();
    type->Element = std::move(inner);
    if (token.size() < 2 || token[0] != 'D')
        return false;
    if (token[1] == 'A') {
        type->Kind = TypeKind::Array;
        // SDCC ends the count with a 'd'.
        if (!parseCount(token.substr(2), &type->Count))
            return false;
    } else if (token[1] == 'F') {
        type->Kind = TypeKind::Function;
    } else if (const auto space = pointerSpace(token[1]); space && token.size() == 2) {
        type->Kind = TypeKind::Pointer;
        type->PointsInto = *space;
    } else {
        // Also reached by a pointer letter with more text behind it, such as "DX2"; the inner type
        // stays linked through Element.
        type->Kind = TypeKind::Unknown;
    }
    *outer = std::move(type);
    return true;
}

// The specifier at the end of the chain ("SC", "STpoint", "SB0$1").
bool specifier(const std::string &token, bool isUnsigned, TypeRef *result) {
    auto type = std::make_shared<Type>();
    type->Unsigned = isUnsigned;
    if (token.size() < 2 || token[0] != 'S')
        return false;
    const std::string rest = token.substr(2);
    switch (token[1]) {
    case 'C':
        type->Kind = TypeKind::Char;
        break;
    case 'S':
        type->Kind = TypeKind::Short;
        break;
    case 'I':
        type->Kind = TypeKind::Int;
        break;
    case 'L':
        type->Kind = TypeKind::Long;
        break;
    case 'F':
        type->Kind = TypeKind::Float;
        break;
    case 'V':
        type->Kind = TypeKind::Void;
        break;
    case 'X':
        type->Kind = TypeKind::Sbit;
        break;
    case 'T':
        type->Kind = TypeKind::Struct;
        type->StructName = rest;
        if (rest.empty())
            return false;
        break;
    case 'B': {
        type->Kind = TypeKind::Bitfield;
        // "SB3$5" leaves "3$5" in rest: start bit 3, width 5. Width 0 is refused because integer()
        // in values.cpp shifts by bits - 1, and a field that ends beyond bit 32 because it would
        // span more than four bytes.
        const auto dollar = rest.find('$');
        if (dollar == std::string::npos || !parseCount(rest.substr(0, dollar), &type->BitStart) ||
            !parseCount(rest.substr(dollar + 1), &type->BitWidth) || type->BitWidth == 0 ||
            type->BitStart + type->BitWidth > 32)
            return false;
        break;
    }
    default:
        type->Kind = TypeKind::Unknown;
    }
    // The one-letter kinds take no suffix, so "SCx" is malformed; an unknown kind may carry one,
    // since its form is not known here.
    if (type->Kind != TypeKind::Struct && type->Kind != TypeKind::Bitfield &&
        type->Kind != TypeKind::Unknown && !rest.empty())
        return false;
    *result = std::move(type);
    return true;
}

const char *spaceWord(AddressSpace space) {
    switch (space) {
    case AddressSpace::Code:
        return " __code";
    case AddressSpace::Xdata:
        return " __xdata";
    case AddressSpace::Data:
        return " __data";
    case AddressSpace::Idata:
        return " __idata";
    case AddressSpace::Pdata:
        return " __pdata";
    default:
        return "";
    }
}

} // namespace

bool Types_Parse(const std::string &chain, TypeRef *type) {
    // "{size}" first, then declarators and the specifier, then ":S" or ":U".
    const auto brace = chain.find('}');
    // The last colon must have exactly one character after it, S or U. In "{6}DA6d,SC:U" the brace
    // is at 2 and the colon at 10 of 12 characters, which leaves "DA6d,SC" to split; the number in
    // the braces is not read.
    const auto colon = chain.rfind(':');
    if (chain.empty() || chain[0] != '{' || brace == std::string::npos ||
        colon == std::string::npos || colon < brace || colon + 2 != chain.size() ||
        (chain[colon + 1] != 'S' && chain[colon + 1] != 'U'))
        return false;
    std::vector<std::string> tokens;
    std::stringstream parts(chain.substr(brace + 1, colon - brace - 1));
    for (std::string token; std::getline(parts, token, ',');)
        tokens.push_back(token);
    if (tokens.empty())
        return false;
    TypeRef built;
    if (!specifier(tokens.back(), chain[colon + 1] == 'U', &built))
        return false;
    // Starts next to the specifier and goes left: DA2d, DA3d, SI build int, then an array of 3,
    // then an array of 2 around it, an int [2][3]. wrap takes built by value, so writing the
    // result back to it does not lose the inner type.
    for (auto token = tokens.rbegin() + 1; token != tokens.rend(); ++token)
        if (!wrap(*token, built, &built))
            return false;
    *type = std::move(built);
    return true;
}

int Types_Size(const Type &type, const DebugInfo &info) {
    switch (type.Kind) {
    case TypeKind::Char:
    case TypeKind::Sbit:
        return 1;
    case TypeKind::Short:
    case TypeKind::Int:
    case TypeKind::Function:
        return 2;
    case TypeKind::Long:
    case TypeKind::Float:
        return 4;
    case TypeKind::Bitfield:
        // Counted from bit 0 of the first byte and rounded up: start 6 and width 4 take (6 + 4 +
        // 7) / 8 = 2 bytes.
        return (type.BitStart + type.BitWidth + 7) / 8;
    case TypeKind::Pointer:
        if (type.PointsInto == AddressSpace::Generic)
            return 3;
        return type.PointsInto == AddressSpace::Code || type.PointsInto == AddressSpace::Xdata ? 2
                                                                                               : 1;
    case TypeKind::Array:
        // Multiplied as long long because 65535 elements of 65536 bytes overflow an int; the cap
        // keeps the result of each nested level in range too.
        return static_cast<int>(std::min<long long>(
            static_cast<long long>(type.Count) * Types_Size(*type.Element, info), MaxObjectSize));
    case TypeKind::Struct: {
        // A struct without a record counts as 0 bytes, which lets format in values.cpp get past
        // its range check and name it as incomplete.
        const auto found = info.Structs.find(type.StructName);
        return found == info.Structs.end() ? 0 : found->second.Size;
    }
    case TypeKind::Void:
    case TypeKind::Unknown:
        break;
    }
    return 0;
}

std::string Types_Name(const Type &type) {
    const std::string sign = type.Unsigned ? "unsigned " : "";
    switch (type.Kind) {
    case TypeKind::Void:
        return "void";
    case TypeKind::Char:
        return type.Unsigned ? "unsigned char" : "signed char";
    case TypeKind::Short:
        return sign + "short";
    case TypeKind::Int:
        return sign + "int";
    case TypeKind::Long:
        return sign + "long";
    case TypeKind::Float:
        return "float";
    case TypeKind::Bitfield:
        return type.BitWidth == 1 && type.BitStart == 0
                   ? "__bit"
                   : sign + "int : " + std::to_string(type.BitWidth);
    case TypeKind::Sbit:
        return "__sbit";
    case TypeKind::Pointer:
        return Types_Name(*type.Element) + spaceWord(type.PointsInto) + " *";
    case TypeKind::Array: {
        std::string dimensions;
        const Type *element = &type;
        // Collects the dimensions outermost first, as C writes them; plain recursion would spell
        // an int [2][3] as int [3] [2].
        for (; element->Kind == TypeKind::Array; element = element->Element.get())
            dimensions.append("[").append(std::to_string(element->Count)).append("]");
        return Types_Name(*element) + " " + dimensions;
    }
    case TypeKind::Struct:
        return "struct " + type.StructName;
    case TypeKind::Function:
        return Types_Name(*type.Element) + " ()";
    case TypeKind::Unknown:
        break;
    }
    return "<unknown type>";
}

} // namespace debuginfo
