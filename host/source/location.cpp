/*
 * Translates between what the user types and code addresses, in both directions. Resolving tries
 * the forms in a fixed order: address, bare line number, file with line, and last a function name;
 * all but the address need debug records. Describing goes the other way and fills in whatever the
 * records know, which the text functions then turn into a frame's place or a plain hex address.
 */
#include "host/source/location.h"

#include "host/arguments.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/lines.h"

#include <cctype>
#include <cstdio>

namespace {

// Empty text is refused here, so that "fw.c:" does not pass as a line number.
bool allDigits(const std::string &text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool resolveLine(const Program &program, const std::string &file, const std::string &lineText,
                 CodeLocation *location, std::string *error) {
    // At most six digits keeps the value within 999999, so std::stoi below cannot overflow and
    // throw.
    if (!allDigits(lineText) || lineText.size() > 6) {
        *error = "bad line number '" + lineText + "'";
        return false;
    }
    const int line = std::stoi(lineText);
    const std::optional<debuginfo::LinePlace> place =
        debuginfo::Lines_Find(program.Info, file, line);
    if (!place) {
        *error = "no code at or after line " + lineText + " of " + file;
        return false;
    }
    location->Address = place->Address;
    if (place->Line != line)
        location->Note = "line " + lineText + " of " + file + " has no code: using line " +
                         std::to_string(place->Line);
    return true;
}

} // namespace

bool Location_IsAddress(const std::string &text) {
    return (text.size() >= 2 && text[1] == ':') || text.rfind("0x", 0) == 0 ||
           text.rfind("0X", 0) == 0;
}

bool Location_Resolve(const Program *program, const std::string &text,
                      const std::string &currentFile, CodeLocation *location, std::string *error) {
    // Without records a plain number is still an address, as before symbols existed.
    if (Location_IsAddress(text) || (!program && allDigits(text))) {
        TargetAddress address{};
        if (!Argument_CodeAddress(text, &address, error))
            return false;
        location->Address = static_cast<uint16_t>(address.Offset);
        return true;
    }
    if (!program) {
        *error = "'" + text + "' needs debug records (symbols FILE.cdb)";
        return false;
    }
    if (allDigits(text)) {
        if (currentFile.empty()) {
            *error = "no current file for line " + text + ": name it as FILE.c:" + text;
            return false;
        }
        return resolveLine(*program, currentFile, text, location, error);
    }
    // Splitting at the last colon leaves earlier colons in the file name.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos)
        return resolveLine(*program, text.substr(0, colon), text.substr(colon + 1), location,
                           error);
    const debuginfo::Function *function = debuginfo::Functions_Find(program->Info, text);
    if (!function || !function->Entry) {
        *error = "no function '" + text + "' in " + program->Info.CdbFile;
        return false;
    }
    // Finding the break address takes the code bytes, so without an image the function's entry is
    // used. The entry also serves when the search finds nothing; it was tested above.
    const std::optional<uint16_t> address =
        program->Code.empty()
            ? function->Entry
            : debuginfo::Functions_BreakAddress(program->Info, *function, program->CodeReader());
    location->Address = address.value_or(*function->Entry);
    return true;
}

PlaceDescription Location_Describe(const Program *program, uint16_t address) {
    PlaceDescription place;
    if (!program)
        return place;
    // Function and line are looked up independently, so either may be filled without the other.
    if (const debuginfo::Function *function = debuginfo::Functions_At(program->Info, address))
        place.Function = function->Name;
    if (const std::optional<debuginfo::LinePlace> line =
            debuginfo::Lines_At(program->Info, address)) {
        place.File = line->File;
        place.Line = line->Line;
        place.LineStart = line->Address == address;
    }
    return place;
}

std::string Location_Text(const PlaceDescription &place, uint16_t address,
                          const std::string &arguments) {
    // Without a function name only the address is shown, even if a file and line are known.
    if (place.Function.empty())
        return Location_Hex(address);
    std::string text = place.Function + " (" + arguments + ")";
    if (!place.File.empty())
        text += " at " + place.File + ":" + std::to_string(place.Line);
    return text;
}

// "0x" with four digits and the terminator takes 7 of the 8 characters.
std::string Location_Hex(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(address));
    return text;
}
