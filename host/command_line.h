// qbhost's command line: global options, then the commands to run in one session, or -
// to read them from standard input.
#pragma once

#include "host/command_table.h"
#include "host/output_level.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    bool ShowHelp = false;
    bool FromInput = false;     // commands come from standard input, one per line
    bool CommandsGiven = false; // false when Commands is the connect put in their place
    bool Echo = false;          // each line of standard input is printed before it runs
    std::string DriverFile;     // empty: the driver built beside qbhost
    bool ShowVersion = false;
    bool KeepGoing = false; // run every command even after one failed
    OutputLevel Output = OutputLevel::Normal;
    bool Json = false;    // one JSON object a line per command result on stdout
    std::string LogDir;   // the session runs there (the link writes icelog.txt beside it)
    bool KeepBin = false; // a download of a name other than X.hex leaves X.bin beside it
    uint32_t Timeout = 0; // seconds a go may run before it is stopped; 0: no limit
    int32_t Port = 1;
    std::string Device; // the device given for the port, or empty for the link's own
    int32_t Baud = 115200;
    int32_t Options = 0x700;
    std::string SymbolFile;              // --symbols: SDCC's .cdb of the program
    std::vector<std::string> SourceDirs; // --source-dir: where its source files are
    std::vector<PreparedCommand> Commands;
};

// The usage text of --help: the global options, the command list and the notes.
std::string CommandLine_Usage();
// Its parts: each global option with what it does, and what applies to every command.
std::string CommandLine_OptionsText();
std::string CommandLine_Notes();
// Every global option.
std::vector<std::string> CommandLine_OptionNames();
// True when the words ask for JSON, even where they are not understood otherwise: a tool
// that asked is told of the error in JSON.
bool CommandLine_AsksForJson(const std::vector<std::string> &arguments);

// False with a one-line reason when the arguments are not understood. Without commands
// the session only connects.
bool CommandLine_Parse(const std::vector<std::string> &arguments, HostOptions *options,
                       std::string *error);
