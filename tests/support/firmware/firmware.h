// 8051 programs of the tests, compiled with SDCC at test time, with the addresses of their
// symbols read from the linker's map file.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct Firmware {
    std::string HexFile; // Intel HEX, LF line ends, as SDCC writes it
    std::string MapFile;
    std::map<std::string, uint32_t> Symbols; // C names, without SDCC's leading underscore

    // The symbol's address; fails the current test when the program has none.
    uint32_t Address(const std::string &name) const;
};

// Builds programs/<name>.c once per test program into a folder removed at exit. Fails the
// current test (SDCC missing, or the build refused) and answers an empty HexFile then.
const Firmware &Firmware_Build(const std::string &name);

// Reads "C:   00000062  _tick" and "     00000008  _counter" lines of a map file.
std::map<std::string, uint32_t> Firmware_ReadMap(const std::string &mapFile);
