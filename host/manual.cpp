/*
 * Builds a roff manual page and a bash completion script as strings, joining fixed text with
 * pieces made from the command table, the option texts and the rate list. Generated text is
 * escaped for roff on its way into the page, but goes into the script as it stands. The helpers
 * return fragments whose separators must suit the place they are put in: spaces for word lists,
 * bars for case patterns, line ends for roff.
 */
#include "host/manual.h"

#include "driver/target_settings.h"
#include "host/command_line.h"
#include "host/command_table.h"

#include <sstream>

namespace {

// Options whose value is a file or a folder, completed as such.
constexpr const char *FileOptions = "--driver|--symbols";
// Separated by bars because the text becomes the alternatives of a case pattern in the completion
// script.
constexpr const char *FolderOptions = "--log-dir|--source-dir";

// Roff takes a backslash as an escape, '-' as a hyphen, and a leading '.' or '\'' as a
// request.
std::string roff(const std::string &text) {
    // For example, --log-dir becomes \-\-log\-dir. A leading dot or quote is left to roffLines,
    // which sees where lines start.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string roffLines(const std::string &text) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line)) {
        // The \& prints nothing but keeps the dot or quote from being first on the line. It is
        // added outside roff(), which would escape its backslash.
        if (!line.empty() && (line[0] == '.' || line[0] == '\''))
            out += "\\&";
        out += roff(line) + "\n";
    }
    return out;
}

std::string commandEntries() {
    std::string out;
    for (const CommandRow &row : Command_Table()) {
        out += ".TP\n.B " + roff(row.Word);
        // A command without arguments gets no .I line, which would otherwise stand empty.
        if (*row.Arguments)
            out += "\n.I " + roff(row.Arguments);
        // The help's further lines are notes, each a line of its own.
        std::istringstream help(row.Help);
        std::string line;
        // The first separator ends the word's or the arguments' line, which is still open; later
        // ones are .br requests. Help of two lines, A and B, thus comes out as A, .br and B on
        // lines of their own.
        for (const char *separator = "\n"; std::getline(help, line); separator = ".br\n")
            out += separator + roffLines(line);
    }
    return out;
}

std::string words(const std::vector<std::string> &list) {
    std::string out;
    for (const std::string &word : list)
        out.append(out.empty() ? "" : " ").append(word);
    return out;
}

std::vector<std::string> commandWords() {
    std::vector<std::string> list;
    for (const CommandRow &row : Command_Table())
        list.emplace_back(row.Word);
    return list;
}

// Commands whose arguments begin with a file name.
std::string fileCommands() {
    std::string out;
    // Searching backwards from position 0 can match only at the very start, so arguments written
    // as [FILE] would not count.
    for (const CommandRow &row : Command_Table())
        if (std::string(row.Arguments).rfind("FILE", 0) == 0)
            out.append(out.empty() ? "" : "|").append(row.Word);
    return out;
}

// One list for all commands, because the completion does not look at which command an option
// follows.
std::vector<std::string> commandOptions() {
    std::vector<std::string> list;
    for (const CommandRow &row : Command_Table())
        list.insert(list.end(), row.Options.begin(), row.Options.end());
    return list;
}

std::string rates() {
    std::vector<std::string> list;
    for (const int32_t rate : TargetSettings_Rates)
        list.push_back(std::to_string(rate));
    return words(list);
}

} // namespace

// The fixed text is already roff, with its dashes escaped by hand, so only the generated parts go
// through the escaping helpers.
std::string Manual_Page() {
    std::string page = ".TH QBHOST 1 \"\" \"qbhost " QB_KIT_VERSION "\" \"QB73K302 kit\"\n"
                       ".SH NAME\n"
                       "qbhost \\- flash, inspect and debug a QB73K302 through its probe\n"
                       ".SH SYNOPSIS\n"
                       ".B qbhost\n"
                       "[\\fIGLOBAL OPTION\\fR...] [\\fICOMMAND\\fR [\\fIARGUMENT\\fR...]]...\n"
                       ".br\n"
                       ".B qbhost\n"
                       "[\\fIGLOBAL OPTION\\fR...] \\-\n"
                       ".SH DESCRIPTION\n"
                       "qbhost loads the QB73K302 debugger driver as the IDE does and runs "
                       "commands in one debug session, from its command line or, with \\-, "
                       "from standard input one a line.\n"
                       ".PP\n"
                       ".nf\n";
    // These texts bring their own line breaks; the .nf before and the .fi after keep roff from
    // filling them into paragraphs.
    page += roffLines(CommandLine_Notes());
    page += ".fi\n.SH OPTIONS\n.nf\n";
    page += roffLines(CommandLine_OptionsText());
    page += ".fi\n.SH COMMANDS\n";
    // Placed after the .fi, since the entries break their lines with .TP and .br.
    page += commandEntries();
    page += ".SH FILES\n"
            ".TP\n"
            ".B icelog.txt\n"
            "every exchange with the probe, written by the link into the current folder (the "
            "folder of \\-\\-log\\-dir)\n"
            ".SH EXIT STATUS\n"
            "0 when every command succeeded, 1 when one failed, 2 when the command line is not "
            "understood, 3 when a go ran out of its time-out, 130 after Ctrl-C ended qbhost.\n";
    return page;
}

std::string Manual_BashCompletion() {
    // The script looks at the previous word first: if that takes a file, folder, port or rate, its
    // branch completes the value and returns. Otherwise a leading dash selects options, and
    // anything else command words.
    std::string script =
        "# bash completion for qbhost, made from its command table\n"
        "_qbhost() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    case $prev in\n"
        "    ";
    // File commands and file options share one branch: with commands load and verify, the pattern
    // would read load|verify|--driver|--symbols.
    script += fileCommands();
    script.append("|").append(FileOptions);
    script += ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n    ";
    script += FolderOptions;
    script += ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
              "    --port) COMPREPLY=($(compgen -W \"$(ls /dev/serial/by-id/* /dev/ttyUSB* "
              "/dev/ttyACM* 2>/dev/null)\" -- \"$cur\")); return ;;\n"
              "    --baud) COMPREPLY=($(compgen -W \"";
    script += rates();
    script += "\" -- \"$cur\")); return ;;\n"
              "    esac\n"
              "    if [[ $cur == -* ]]; then\n"
              "        COMPREPLY=($(compgen -W \"";
    script.append(words(CommandLine_OptionNames())).append(" ").append(words(commandOptions()));
    script += "\" -- \"$cur\"))\n"
              "    else\n"
              "        COMPREPLY=($(compgen -W \"";
    script += words(commandWords());
    // With -o filenames, readline treats the results as file names, adding a slash to folders and
    // quoting special characters.
    script += "\" -- \"$cur\"))\n"
              "    fi\n"
              "}\n"
              "complete -o filenames -F _qbhost qbhost\n";
    return script;
}
