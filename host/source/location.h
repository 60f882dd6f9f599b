// Code locations as the user names them: C:0x0085, 0x85, tick, fw.c:16, 16 (a line of the
// current file), and the way a stop describes where the program is.
#pragma once

#include "host/source/program.h"

#include <cstdint>
#include <optional>
#include <string>

struct CodeLocation {
    uint16_t Address = 0;
    std::string Note; // said when the place differs from what was asked ("line 15 has no code")
};

// True when text names a location by its address (with or without C:), so that it needs no
// debug records; false for names and lines.
bool Location_IsAddress(const std::string &text);

// Resolves text; program may be null (addresses only). currentFile names the file a bare
// line number belongs to. False with a reason when the place is unknown.
bool Location_Resolve(const Program *program, const std::string &text,
                      const std::string &currentFile, CodeLocation *location, std::string *error);

struct PlaceDescription {
    std::string Function; // empty outside functions with records
    std::string File;     // empty without a line record
    int Line = 0;
    bool LineStart = false; // address is the first of its line's code
};

PlaceDescription Location_Describe(const Program *program, uint16_t address);

// "tick () at fw.c:16", "tick ()" or "0x0085", as gdb names a frame's place; arguments go
// between the parentheses.
std::string Location_Text(const PlaceDescription &place, uint16_t address,
                          const std::string &arguments = "");
// "0x0085", as gdb writes code addresses.
std::string Location_Hex(uint16_t address);
