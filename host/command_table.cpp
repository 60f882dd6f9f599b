/*
 * Holds the table of qbhost's commands and turns a flat list of words into prepared commands.
 * Command_ParseList finds the row of a command word, gathers the words that belong to it, and
 * hands them to the row's Prepare function, which returns the action to run or a reason for
 * refusing. No separator stands between commands: endsArguments decides from the table where one
 * stops and the next begins. The actions are only collected here, not called.
 */
#include "host/command_table.h"

#include "host/commands/commands.h"

#include <algorithm>

namespace {

// Command_Find returns pointers into this table and prepared commands keep them, so the rows must
// stay in place; the vector is const. The help of an abbreviation (si, s, n, p, p/x, bt) must be
// exactly the word it stands for, because endsArguments recognises abbreviations by that. Words
// that begin with -- and belong to a command must be in its options list, and each of them takes
// one value.
const std::vector<CommandRow> Table = {
    {"connect",
     "",
     "print the emulator status and the program counter",
     {},
     true,
     Target_PrepareConnect},
    {"reset", "", "reset the target", {}, true, Target_PrepareReset},
    {"chip",
     "",
     "the chip, its status bits, flash and page size, the probe's port and rate, the driver and "
     "kit version",
     {},
     true,
     Chip_PrepareShow},
    {"read",
     "ADDR [COUNT]",
     "read COUNT bytes (1) of target memory\n"
     "C: shows the driver's copy of code memory: what was written through write C:, zeros "
     "elsewhere\n"
     "D:0x82, D:0x83, D:0xD0 and I:0x00 reach the monitor's live registers, not the halted "
     "program's copies of DPL, DPH, PSW and R0 (use reg for those)",
     {},
     true,
     Memory_PrepareRead},
    {"write",
     "ADDR BYTE...",
     "write bytes to target memory (see read for C:, D: and I:)",
     {},
     true,
     Memory_PrepareWrite},
    {"regs", "", "print the register window", {}, true, Registers_PrepareShow},
    {"reg",
     "NAME VALUE",
     "set a register of the window by its name (sp is read-only)\n"
     "pc takes a code address; rs and the other PSW bits take their field's value",
     {},
     true,
     Registers_PrepareSet},
    {"symbols",
     "FILE.cdb",
     "read the program's debug records (SDCC --debug), its map and the HEX image beside them\n"
     "flash X.hex reads X.cdb by itself when there is one",
     {},
     false,
     Source_PrepareSymbols},
    {"break",
     "LOCATION [--count N] [--command TEXT]",
     "set a numbered breakpoint; stop at the Nth hit (1); at the hit print TEXT instead\n"
     "at most two breakpoints are enabled at a time",
     {"--count", "--command"},
     true,
     Breakpoints_PrepareBreak},
    {"delete",
     "LOCATION|N",
     "remove the breakpoint at a location, or numbered N",
     {},
     true,
     Breakpoints_PrepareDelete},
    {"breaks", "", "list the breakpoints", {}, true, Breakpoints_PrepareList},
    {"stepi",
     "[N]",
     "step N instructions (1); then the PC and the registers that changed",
     {},
     true,
     Execution_PrepareStepInstruction},
    {"si", "[N]", "stepi", {}, true, Execution_PrepareStepInstruction},
    {"step",
     "[N]",
     "run N C lines (1), into calls of functions with line records",
     {},
     true,
     Execution_PrepareStep},
    {"s", "[N]", "step", {}, true, Execution_PrepareStep},
    {"next", "[N]", "run N C lines (1), over calls", {}, true, Execution_PrepareNext},
    {"n", "[N]", "next", {}, true, Execution_PrepareNext},
    {"finish",
     "",
     "run until the current function returns; then the caller's line",
     {},
     true,
     Execution_PrepareFinish},
    {"go",
     "[LOCATION]",
     "run until a breakpoint, or until a location; Ctrl-C stops the target\n"
     "then the PC and the registers that changed; breakpoint commands are shown, not run",
     {},
     true,
     Execution_PrepareGo},
    {"until", "LOCATION", "run until a location (go LOCATION)", {}, true, Execution_PrepareGo},
    {"print",
     "EXPR",
     "print a variable, member, element or $register ($a, $r7, $dptr, $pc)",
     {},
     true,
     Data_PreparePrint},
    {"p", "EXPR", "print", {}, true, Data_PreparePrint},
    {"print/x", "EXPR", "print in hexadecimal", {}, true, Data_PreparePrintHex},
    {"p/x", "EXPR", "print/x", {}, true, Data_PreparePrintHex},
    {"set",
     "var NAME = VALUE",
     "change a variable or member of scalar type",
     {},
     true,
     Data_PrepareSet},
    {"info",
     "WHAT",
     "locals; args; functions [REGEX]; variables [REGEX]; line LOCATION",
     {},
     true,
     Data_PrepareInfo},
    {"where",
     "",
     "the call stack, from the current function to main",
     {},
     true,
     Source_PrepareWhere},
    {"bt", "", "where", {}, true, Source_PrepareWhere},
    {"disas",
     "[LOCATION [COUNT]]",
     "COUNT instructions (8) from a location or the PC (marked =>), from the HEX image",
     {},
     true,
     Source_PrepareDisassemble},
    {"list",
     "[LOCATION]",
     "ten source lines around a location or the PC",
     {},
     true,
     Source_PrepareList},
    {"stop",
     "",
     "ask the target to stop: a step or go that follows ends at once",
     {},
     true,
     Execution_PrepareStop},
    {"flash",
     "FILE",
     "erase, program and verify the flash from an Intel HEX file (.hex, or SDCC's .ihx), as\n"
     "--erase, --program and --verify say (all by default); the driver writes the image of\n"
     "FILE.hex to FILE.bin beside it; other names are copied to a temporary folder first\n"
     "the debug session ends with the download: later commands connect again",
     {},
     true,
     Flash_PrepareDownload},
    {"verify",
     "FILE",
     "compare the flash with an Intel HEX file; never changes the chip",
     {},
     false,
     Flash_PrepareVerify},
    {"erase", "", "erase the whole flash", {}, false, Flash_PrepareErase},
    {"dump",
     "FILE.bin|FILE.hex [--size N]",
     "read the first N bytes of the flash (all 8192) back from the chip into a raw image or an "
     "Intel HEX file",
     {"--size"},
     true,
     Dump_PrepareSave},
    {"source",
     "FILE",
     "run the commands of FILE, one a line ('#' starts a comment)",
     {},
     false,
     Script_PrepareSource},
    {"ports",
     "",
     "list the serial devices this system has, for --port",
     {},
     false,
     Ports_PrepareList},
    {"help", "[COMMAND]", "list the commands, or show one", {}, false, Target_PrepareHelp},
};

// A C expression may name a variable n, s or p: inside one, only a full command word
// begins the next command.
bool endsArguments(const CommandRow &row, const std::string &word) {
    // After break 0x85 the word s begins a step command, but after print it is an argument,
    // because its help, step, is itself a command word. In print n go the n stays with print,
    // while go has a help text that names no command and so begins the next one.
    const CommandRow *next = Command_Find(word);
    if (!next)
        return false;
    // Compares the Prepare functions and not the words, so p and p/x follow the same rule as print
    // and print/x.
    const bool expression = row.Prepare == Data_PreparePrint ||
                            row.Prepare == Data_PreparePrintHex || row.Prepare == Data_PrepareSet;
    // An abbreviation's help is the name of the command it stands for.
    return !expression || !Command_Find(next->Help);
}

// help's word names the command to show, even when it is a command word.
bool namesCommandToShow(const CommandRow &row, const CommandArguments &arguments) {
    // Holds only until help has its one word: help step shows step, while in help step go the word
    // go begins a command of its own.
    return row.Prepare == Target_PrepareHelp && arguments.Values.empty();
}

bool isOptionOf(const CommandRow &row, const std::string &word) {
    // The whole word must match; neither a shortened option nor the form --count=2 is found.
    return std::find(row.Options.begin(), row.Options.end(), word) != row.Options.end();
}

} // namespace

const std::vector<CommandRow> &Command_Table() { return Table; }

const CommandRow *Command_Find(const std::string &word) {
    // The match is exact, with case, and null for an unknown word is an ordinary answer:
    // endsArguments asks this about each word that might be an argument.
    for (const CommandRow &row : Table)
        if (word == row.Word)
            return &row;
    return nullptr;
}

// Appends to commands without clearing it. When a later command is refused, those before it are
// already in the list, so a caller must not run the list after a false return.
bool Command_ParseList(const std::vector<std::string> &words, size_t first,
                       std::vector<PreparedCommand> *commands, std::string *error) {
    size_t next = first;
    while (next < words.size()) {
        // Each pass starts on a word that must be a command. The first pass takes whatever the
        // caller gave; later ones start where endsArguments stopped the loop below.
        const CommandRow *row = Command_Find(words[next]);
        if (!row) {
            *error = "unknown command '" + words[next] + "'";
            return false;
        }
        // Index of the first word after the command. When the arguments are read, next is one past
        // the last of them, and the two bound the words kept with the command.
        const size_t firstArgument = ++next;
        CommandArguments arguments;
        // For break tick --count 2 go, tick becomes a value, --count takes 2 with it, and go ends
        // the loop with next at 4.
        while (next < words.size() &&
               (namesCommandToShow(*row, arguments) || !endsArguments(*row, words[next]))) {
            const std::string &word = words[next++];
            // Only a double dash marks an option, so a word such as -5 is a value and is left for
            // Prepare to judge.
            if (word.rfind("--", 0) != 0) {
                arguments.Values.push_back(word);
                continue;
            }
            // Checked against this row alone: --size is known to dump, but break refuses it.
            if (!isOptionOf(*row, word)) {
                *error = std::string(row->Word) + ": unknown option '" + word + "'";
                return false;
            }
            // The value is taken as it is, even when it reads like a command word.
            if (next >= words.size()) {
                *error = std::string(row->Word) + ": " + word + " needs a value";
                return false;
            }
            // Pairs keep their order and repeats are not merged, so Prepare sees each one as
            // given.
            arguments.Options.emplace_back(word, words[next++]);
        }
        std::string reason;
        // An empty action is the sign of refusal; the reason then gets the command's word in
        // front, so that a line with several commands shows which one failed.
        CommandAction action = row->Prepare(arguments, &reason);
        if (!action) {
            *error = std::string(row->Word) + ": " + reason;
            return false;
        }
        // Keeps the argument words as typed, options included, beside the action: for break tick
        // --count 2 go these are words 1 to 3, tick, --count and 2.
        commands->push_back(PreparedCommand{
            row, std::move(action),
            std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(firstArgument),
                                     words.begin() + static_cast<std::ptrdiff_t>(next))});
    }
    // An empty word list also succeeds and adds nothing; CommandLine_Parse relies on that when it
    // puts connect in place of missing commands.
    return true;
}
