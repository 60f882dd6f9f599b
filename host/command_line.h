// qbhost's command line: the session's settings and the commands to run in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CommandKind { Connect, Peek, Poke, Reset };

struct HostCommand {
    CommandKind Kind = CommandKind::Connect;
    std::string Space; // "SFR", "IDATA" or "XDATA"
    uint32_t Address = 0;
    uint32_t Count = 1;         // peek
    std::vector<uint8_t> Bytes; // poke
};

struct HostOptions {
    bool ShowHelp = false;
    std::string DriverFile; // empty: the driver built beside qbhost
    int32_t Port = 1;
    int32_t Baud = 115200;
    int32_t Options = 0x700;
    std::vector<HostCommand> Commands; // at least one
};

extern const char *const CommandLine_Usage;

// False with a one-line reason when the arguments are not understood.
bool CommandLine_Parse(const std::vector<std::string> &arguments, HostOptions *options,
                       std::string *error);
