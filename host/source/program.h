// A program's debug records as qbhost uses them: SDCC's .cdb and .map, the code bytes of
// the HEX image beside them, and the folders its source files are found in.
#pragma once

#include "host/debuginfo/model.h"
#include "mcs51isa/instruction.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Program {
    debuginfo::DebugInfo Info;
    std::string HexFile;                 // empty when no image was found: code bytes are unknown
    std::vector<uint8_t> Code;           // 64 KB, 0xFF where the image holds nothing
    std::vector<std::string> SourceDirs; // the .cdb's folder first

    // Reads code bytes from the image; 0xFF without one.
    mcs51isa::CodeReader CodeReader() const;
};

// Reads FILE.cdb, FILE.map and the image FILE.hex (or FILE.ihx) when there is one. hexFile,
// when given, is the image to use. Nothing, with the reason naming the file and line, when
// the records cannot be read.
std::unique_ptr<Program> Program_Load(const std::string &cdbFile, const std::string &hexFile,
                                      const std::vector<std::string> &sourceDirs,
                                      std::string *error);

// The names a user types for this program: its functions, source files and variables, each
// once, in order.
std::vector<std::string> Program_Names(const Program &program);

// The text of line (from 1) of a source file, found in the program's source folders.
std::optional<std::string> Program_SourceLine(const Program &program, const std::string &file,
                                              int line);
