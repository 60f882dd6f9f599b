#include "host/command_line.h"

#include "host/arguments.h"

#include <limits>

std::string CommandLine_Usage() {
    return "usage: qbhost [GLOBAL OPTION...] [COMMAND [ARGUMENT...]]...\n"
           "       qbhost [GLOBAL OPTION...] -     commands from standard input, one a line\n"
           "global options:\n"
           "  --help          print this text\n"
           "  --echo          print each line of standard input as '> LINE' before it runs\n"
           "  --driver FILE   the driver library (default: the one beside qbhost)\n"
           "  --symbols FILE  the program's debug records (SDCC's FILE.cdb, with FILE.map and\n"
           "                  FILE.hex beside it)\n"
           "  --source-dir DIR  a folder of the program's source files (repeatable)\n"
           "  --port N        COM port (1); on Linux SERLINK_COM<N> names its device,\n"
           "                  else /dev/ttyS<N-1>\n"
           "  --baud N        baud rate (115200)\n"
           "  --options N     download options word (0x700)\n"
           "  --erase, --no-erase, --program, --no-program, --verify, --no-verify\n"
           "                  set or clear the download options' bits 0x100, 0x200, 0x400\n" +
           Command_HelpText() +
           "commands run in one debug session; without any it only connects.\n"
           "Numbers are decimal, or hexadecimal with 0x. Memory addresses carry their space:\n"
           "C: code, X: external data, D: direct data and SFRs, I: internal RAM.\n"
           "A LOCATION is a code address (C:0x0085, 0x85) or, with symbols, a function (tick),\n"
           "FILE.c:LINE, or a LINE of the current file.\n"
           "Ctrl-C stops a running target; a second one ends qbhost.\n";
}

namespace {

bool takeNumber(const std::vector<std::string> &arguments, size_t *next, const char *what,
                int64_t low, int64_t high, int32_t *value, std::string *error) {
    if (*next >= arguments.size()) {
        *error = std::string("missing ") + what;
        return false;
    }
    const std::string &text = arguments[(*next)++];
    int64_t parsed = 0;
    if (!Argument_Number(text, low, high, &parsed)) {
        *error = std::string("bad ") + what + " '" + text + "'";
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

struct DownloadSwitch {
    const char *Name;
    int32_t Bit;
    bool On;
};

constexpr DownloadSwitch DownloadSwitches[] = {
    {"--erase", 0x100, true},       {"--no-erase", 0x100, false}, {"--program", 0x200, true},
    {"--no-program", 0x200, false}, {"--verify", 0x400, true},    {"--no-verify", 0x400, false},
};

bool parseOption(const std::vector<std::string> &arguments, size_t *next, HostOptions *options,
                 std::string *error) {
    constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
    const std::string &name = arguments[(*next)++];
    if (name == "--help") {
        options->ShowHelp = true;
        return true;
    }
    if (name == "--echo") {
        options->Echo = true;
        return true;
    }
    if (name == "--driver") {
        if (*next >= arguments.size()) {
            *error = "missing driver file";
            return false;
        }
        options->DriverFile = arguments[(*next)++];
        return true;
    }
    if (name == "--symbols" || name == "--source-dir") {
        if (*next >= arguments.size()) {
            *error = "missing " + std::string(name == "--symbols" ? "symbol file" : "folder");
            return false;
        }
        if (name == "--symbols")
            options->SymbolFile = arguments[(*next)++];
        else
            options->SourceDirs.push_back(arguments[(*next)++]);
        return true;
    }
    if (name == "--port")
        return takeNumber(arguments, next, "port", 1, 255, &options->Port, error);
    if (name == "--baud")
        return takeNumber(arguments, next, "baud rate", 1, Int32Max, &options->Baud, error);
    if (name == "--options")
        return takeNumber(arguments, next, "options", 0, Int32Max, &options->Options, error);
    for (const DownloadSwitch &option : DownloadSwitches) {
        if (name != option.Name)
            continue;
        options->Options =
            option.On ? options->Options | option.Bit : options->Options & ~option.Bit;
        return true;
    }
    *error = "unknown option '" + name + "'";
    return false;
}

} // namespace

bool CommandLine_Parse(const std::vector<std::string> &arguments, HostOptions *options,
                       std::string *error) {
    size_t next = 0;
    while (next < arguments.size() && arguments[next].rfind("--", 0) == 0)
        if (!parseOption(arguments, &next, options, error))
            return false;
    if (next < arguments.size() && arguments[next] == "-") {
        if (next + 1 < arguments.size()) {
            *error = "commands come either from standard input (-) or from the command line";
            return false;
        }
        options->FromInput = true;
        return true;
    }
    if (!Command_ParseList(arguments, next, &options->Commands, error))
        return false;
    if (options->Commands.empty() && !options->ShowHelp)
        return Command_ParseList({"connect"}, 0, &options->Commands, error);
    return true;
}
