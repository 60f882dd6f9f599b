/*
 * Reads qbhost's arguments into HostOptions and holds the help text for them. CommandLine_Parse
 * takes the leading options through parseOption, then either a lone - or the command words, from
 * which takeTrailingOptions first picks out further global options. What remains goes to
 * Command_ParseList, which prepares the commands. The readers share an index, next, that each
 * moves past the words it has used, and the first refusal ends the parse with its reason in error.
 */
#include "host/command_line.h"

#include "driver/target_settings.h"
#include "host/arguments.h"
#include "host/file_arguments.h"
#include "host/help_text.h"
#include "host/serial_ports.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

// Built from TargetSettings_Rates, the same list --baud is checked against, so the help text and
// the refusal name exactly the rates that are accepted.
std::string rateList() {
    std::string list;
    for (const int32_t rate : TargetSettings_Rates) {
        list += list.empty() ? "" : " ";
        list += std::to_string(rate);
    }
    return list;
}

} // namespace

std::string CommandLine_Usage() {
    return "usage: qbhost [GLOBAL OPTION...] [COMMAND [ARGUMENT...]]...\n"
           "       (global options may also follow the commands: flash fw.hex --no-verify)\n"
           "       qbhost [GLOBAL OPTION...] -     commands from standard input, one a line\n"
           "       qbhost dap [--log FILE] [--driver FILE]   a Debug Adapter Protocol server\n"
           "                  on standard input and output, for editors\n"
           "global options:\n" +
           CommandLine_OptionsText() + Help_CommandList(Help_Columns()) + CommandLine_Notes();
}

std::string CommandLine_OptionsText() {
    return "  --help          print this text\n"
           "  --version       print qbhost's version\n"
           "  --keep-going    run every command even after one failed (by default the\n"
           "                  first failure ends the session, with exit status 1)\n"
           "  --timeout S     stop a go that runs longer than S seconds, print where it\n"
           "                  stopped, and end with exit status 3\n"
           "  --quiet         print only the commands' results and errors\n"
           "  --verbose       also print the driver's internal lines (command: U $)\n"
           "  --json          print one JSON object a line per command that ran: its\n"
           "                  arguments, success, error, printed lines and values\n"
           "  --echo          print each line of standard input as '> LINE' before it runs\n"
           "  --log-dir DIR   run the session in DIR, where the link writes icelog.txt (by\n"
           "                  default the current folder); file arguments are still names\n"
           "                  as seen from the folder qbhost was started in\n"
           "  --keep-bin      flash and verify of a file not named X.hex: keep the raw image\n"
           "                  X.bin beside the file\n"
           "  --driver FILE   the driver library (default: the one beside qbhost)\n"
           "  --symbols FILE  the program's debug records (SDCC's FILE.cdb, with FILE.map and\n"
           "                  FILE.hex beside it)\n"
           "  --source-dir DIR  a folder of the program's source files (repeatable)\n"
           "  --port PORT     the probe's port: a COM number (1), COMn, or a device path\n"
           "                  (/dev/ttyUSB0); on Linux COM N is SERLINK_COM<N> if set,\n"
           "                  else /dev/ttyS<N-1>; qbhost ports lists what it can see\n"
           "  --baud N        baud rate (115200), one of the probe's: " +
           rateList() +
           "\n"
           "  --options N     download options word (0x700)\n"
           "  --erase, --no-erase, --program, --no-program, --verify, --no-verify\n"
           "                  set or clear the download options' bits 0x100, 0x200, 0x400\n";
}

std::string CommandLine_Notes() {
    return "commands run in one debug session; without any it only connects, or on a terminal\n"
           "shows the prompt '(qbhost) ' (line editing, history, completion of command names\n"
           "and, with symbols loaded, of function, file and variable names).\n"
           "Numbers are decimal, or hexadecimal with 0x. Memory addresses carry their space:\n"
           "C: code, X: external data, D: direct data and SFRs, I: internal RAM.\n"
           "A LOCATION is a code address (C:0x0085, 0x85) or, with symbols, a function (tick),\n"
           "FILE.c:LINE, or a LINE of the current file.\n"
           "Ctrl-C stops a running target; a second one ends qbhost.\n";
}

namespace {

// Reads the word at *next as a number and moves past it, even when it is then refused. The value
// is written only on success. The bounds must lie within int32_t, or the cast below would change
// the number. The name in what serves both messages: "missing baud rate" and "bad baud rate 'x'".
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

// A switch that sets (On) or clears one bit of HostOptions::Options and leaves the others alone.
struct DownloadSwitch {
    const char *Name;
    int32_t Bit;
    bool On;
};

// From the default 0x700, --no-verify gives 0x700 & ~0x400 = 0x300, and a later --verify brings
// back 0x700.
constexpr DownloadSwitch DownloadSwitches[] = {
    {"--erase", 0x100, true},       {"--no-erase", 0x100, false}, {"--program", 0x200, true},
    {"--no-program", 0x200, false}, {"--verify", 0x400, true},    {"--no-verify", 0x400, false},
};

// Takes the option at *next, with its value if it has one, and leaves *next at the word after
// them. The caller must make sure *next is inside arguments, since the name is read unchecked.
// Options are applied in the order given, so a repeated one overrides the earlier, except
// --source-dir, which adds a folder each time.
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
    if (name == "--version") {
        options->ShowVersion = true;
        return true;
    }
    if (name == "--quiet" || name == "--verbose") {
        // Both switches write the same field, so the later of --quiet and --verbose counts.
        options->Output = name == "--quiet" ? OutputLevel::Quiet : OutputLevel::Verbose;
        return true;
    }
    if (name == "--json") {
        options->Json = true;
        return true;
    }
    if (name == "--keep-bin") {
        options->KeepBin = true;
        return true;
    }
    if (name == "--log-dir") {
        if (*next >= arguments.size()) {
            *error = "missing log folder";
            return false;
        }
        // The value is taken whatever it reads like: in --log-dir --json the folder is named
        // --json and JSON output stays off.
        options->LogDir = arguments[(*next)++];
        return true;
    }
    if (name == "--keep-going") {
        options->KeepGoing = true;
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
    if (name == "--port") {
        if (*next >= arguments.size()) {
            *error = "missing port";
            return false;
        }
        // A port can be a number or a device path, so the parser is given both fields to fill.
        return SerialPort_Parse(arguments[(*next)++], &options->Port, &options->Device, error);
    }
    if (name == "--baud") {
        // These bounds only make the word fit the field; the list below decides which rates are
        // accepted. Baud is already written when a rate is refused there, so options are not to be
        // used after a false return.
        if (!takeNumber(arguments, next, "baud rate", 1, Int32Max, &options->Baud, error))
            return false;
        if (std::find(TargetSettings_Rates.begin(), TargetSettings_Rates.end(), options->Baud) !=
            TargetSettings_Rates.end())
            return true;
        *error = "baud rate ";
        *error += std::to_string(options->Baud);
        *error += " is not one of the probe's: " + rateList();
        return false;
    }
    if (name == "--timeout") {
        int32_t seconds = 0;
        // Starts at 1 because a Timeout of 0 stands for no limit.
        if (!takeNumber(arguments, next, "timeout", 1, Int32Max, &seconds, error))
            return false;
        options->Timeout = static_cast<uint32_t>(seconds);
        return true;
    }
    // Replaces the whole word, so the order matters: --no-verify --options 0x700 ends with bit
    // 0x400 set, while the reverse order ends with 0x300.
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

// The names recognised after a command. Each option parseOption knows needs its name here too;
// without it the option would work before the commands but be left among the command words after
// them. Options that take a value are not marked, since parseOption fetches the value itself.
constexpr const char *GlobalOptions[] = {
    "--help",       "--echo",    "--version",   "--keep-going", "--driver",     "--port",
    "--baud",       "--options", "--timeout",   "--erase",      "--no-erase",   "--program",
    "--no-program", "--verify",  "--no-verify", "--symbols",    "--source-dir", "--quiet",
    "--verbose",    "--log-dir", "--keep-bin",  "--json"};

bool isGlobalOption(const std::string &word) {
    return std::find(std::begin(GlobalOptions), std::end(GlobalOptions), word) !=
           std::end(GlobalOptions);
}

// A command's own option, which takes the next word as its value whatever it reads like.
bool isCommandOption(const std::string &word) {
    // Looks through the options of all rows, not just those of the command being read;
    // Command_ParseList later refuses an option given to the wrong command.
    for (const CommandRow &row : Command_Table())
        if (std::find(row.Options.begin(), row.Options.end(), word) != row.Options.end())
            return true;
    return false;
}

// Global options may also follow a command ("flash fw.hex --no-verify"): they are taken
// out of the command words here.
// In another folder the session still finds the files named as seen from this one.
void keepFilesOfThisFolder(HostOptions *options) {
    // Without --log-dir the names stay as they were given.
    if (options->LogDir.empty())
        return;
    std::error_code error;
    // The error_code form returns an empty path instead of throwing when the current folder cannot
    // be read.
    FileArgument_SetBase(std::filesystem::current_path(error).string());
    if (!options->SymbolFile.empty())
        options->SymbolFile = FileArgument_Path(options->SymbolFile);
    for (std::string &folder : options->SourceDirs)
        folder = FileArgument_Path(folder);
}

// Sorts the words from first on into global options, which are applied at once, and command words,
// which keep their order. For flash fw.hex --no-verify the command words become flash and fw.hex,
// and Options loses bit 0x400.
bool takeTrailingOptions(const std::vector<std::string> &arguments, size_t first,
                         HostOptions *options, std::vector<std::string> *commandWords,
                         std::string *error) {
    size_t next = first;
    while (next < arguments.size()) {
        const std::string &word = arguments[next];
        // Tested before the global options so that an option's value is copied along with it: in
        // break tick --command --quiet the word --quiet is the breakpoint's text and does not
        // silence the session.
        if (isCommandOption(word)) {
            commandWords->push_back(word);
            // When the value is missing the option is passed on alone, and Command_ParseList
            // reports that it needs one.
            if (++next < arguments.size())
                commandWords->push_back(arguments[next++]);
            continue;
        }
        if (isGlobalOption(word)) {
            if (!parseOption(arguments, &next, options, error))
                return false;
            continue;
        }
        // An unknown word that begins with -- also lands here and is refused by Command_ParseList,
        // under the name of its command.
        commandWords->push_back(word);
        ++next;
    }
    return true;
}

} // namespace

std::vector<std::string> CommandLine_OptionNames() {
    return {std::begin(GlobalOptions), std::end(GlobalOptions)};
}

bool CommandLine_AsksForJson(const std::vector<std::string> &arguments) {
    // Looks at the bare words without parsing, so it also answers for a command line that
    // CommandLine_Parse refuses. A --json that is really another option's value counts as well.
    return std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
}

bool CommandLine_Parse(const std::vector<std::string> &arguments, HostOptions *options,
                       std::string *error) {
    size_t next = 0;
    // rfind from position 0 tests only the start of the word. A lone - has one dash, so it ends
    // this loop and is handled below.
    while (next < arguments.size() && arguments[next].rfind("--", 0) == 0)
        if (!parseOption(arguments, &next, options, error))
            return false;
    if (next < arguments.size() && arguments[next] == "-") {
        // The - must be the last word; even a global option after it is refused.
        if (next + 1 < arguments.size()) {
            *error = "commands come either from standard input (-) or from the command line";
            return false;
        }
        options->FromInput = true;
        keepFilesOfThisFolder(options);
        return true;
    }
    std::vector<std::string> commandWords;
    if (!takeTrailingOptions(arguments, next, options, &commandWords, error))
        return false;
    // Comes after the trailing options, since --log-dir, --symbols and --source-dir may stand
    // behind the commands, and before the commands are prepared, so that the base folder is
    // already set when they are.
    keepFilesOfThisFolder(options);
    if (!Command_ParseList(commandWords, 0, &options->Commands, error))
        return false;
    // Recorded before connect is filled in below, so it tells commands the user gave from the
    // default one.
    options->CommandsGiven = !options->Commands.empty();
    // With --help or --version alone the command list stays empty, so no connect is added to a
    // call that only asks for text.
    if (options->Commands.empty() && !options->ShowHelp && !options->ShowVersion)
        return Command_ParseList({"connect"}, 0, &options->Commands, error);
    return true;
}
