// source: the commands of a file, one a line, run as if typed.
#include "host/commands/commands.h"
#include "host/file_arguments.h"
#include "host/plain_file.h"
#include "host/session.h"
#include "host/words.h"

#include <fstream>

namespace {

// A file that sources itself would never end.
constexpr int MaxDepth = 8;
// Counts the Script_PrepareSource calls under way. A source command inside a file is prepared
// while the outer file is still being read, so the calls nest.
int depth = 0;

struct DepthGuard {
    DepthGuard() { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

// Blank lines count as comments too. Only a first word that begins with # makes a comment; a #
// further along is left to the command.
bool isComment(const std::vector<std::string> &words) {
    return words.empty() || words[0].rfind('#', 0) == 0;
}

} // namespace

CommandAction Script_PrepareSource(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one command file";
        return {};
    }
    const std::string file = FileArgument_Path(arguments.Values[0]);
    // The outermost file sees depth 0 and the eighth sees 7, so a ninth level is refused. The
    // guard comes after this test and undoes its count on every return below.
    if (depth >= MaxDepth) {
        *error = file + ": command files nested more than " + std::to_string(MaxDepth) + " deep";
        return {};
    }
    const DepthGuard guard;
    if (!PlainFile_Check(file, error))
        return {};
    std::ifstream input(file);
    if (!input) {
        *error = "cannot open the command file " + file;
        return {};
    }
    std::vector<PreparedCommand> commands;
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        // getline leaves the carriage return of a CRLF line ending, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> words;
        std::string reason;
        if (!Words_Split(line, &words, &reason) ||
            (!isComment(words) && !Command_ParseList(words, 0, &commands, &reason))) {
            *error = file + " line " + std::to_string(number) + ": " + reason;
            return {};
        }
    }
    return [commands](Session &session) { return session.RunList(commands); };
}
