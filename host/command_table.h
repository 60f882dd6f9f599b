// qbhost's commands: one table row per command (word, arguments, help line, action). A
// command group lives in its own file under commands/.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Session;

struct CommandArguments {
    std::vector<std::string> Values;                          // in order
    std::vector<std::pair<std::string, std::string>> Options; // --name value
};

// Runs the command in the session; false when it failed (it has said why).
using CommandAction = std::function<bool(Session &session)>;
// Checks the arguments and binds them into the action; empty with a reason when they are
// not understood.
using CommandPrepare = CommandAction (*)(const CommandArguments &arguments, std::string *error);

struct CommandRow {
    const char *Word;
    const char *Arguments;            // as help shows them
    const char *Help;                 // one line; further lines are notes
    std::vector<std::string> Options; // the command's options, each followed by a value
    bool NeedsTarget;                 // connects the session first
    CommandPrepare Prepare;
};

struct PreparedCommand {
    const CommandRow *Row;
    CommandAction Action;
    std::vector<std::string> Words{}; // the words after the command word, as given
};

const std::vector<CommandRow> &Command_Table();
const CommandRow *Command_Find(const std::string &word);

// Words from the first on are commands, each followed by its arguments and options up to
// the next command word. False with a reason naming the command when one is not understood.
bool Command_ParseList(const std::vector<std::string> &words, size_t first,
                       std::vector<PreparedCommand> *commands, std::string *error);
