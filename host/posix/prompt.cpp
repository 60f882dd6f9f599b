// The prompt through libedit: editing, history in the user's state folder, completion of
// command names and, with symbols, of the program's names.
#include "host/prompt.h"

#include "host/command_table.h"

#include <cstdlib>
#include <cstring>
#include <editline/readline.h>
#include <filesystem>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

std::string historyFile;
std::vector<std::string> programNames;
termios savedTerminal{};
bool terminalSaved = false;

// $XDG_STATE_HOME/qbhost/history, else ~/.local/state/qbhost/history.
std::string historyPath() {
    std::filesystem::path folder;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state)
        folder = state;
    else if (const char *home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        return "";
    folder /= "qbhost";
    std::error_code error;
    // The error code decides, not the return value, which is also false when the folder already
    // exists. On failure the path is empty, and Prompt_Begin and Prompt_End then leave the history
    // file alone.
    std::filesystem::create_directories(folder, error);
    return error ? "" : (folder / "history").string();
}

// libedit asks for one match at a time, state 0 the first.
template <typename Names> char *nextMatch(const Names &names, const char *text, int state) {
    // Both callers pass a vector of strings, so they share this one position. That works because
    // each completion starts again at state 0.
    static size_t next = 0;
    if (state == 0)
        next = 0;
    // A text of length 0 matches every name. Each match is a fresh malloc copy because the line
    // editor frees it.
    const size_t length = std::strlen(text);
    while (next < names.size()) {
        const std::string &name = names[next++];
        if (name.compare(0, length, text) == 0)
            return strdup(name.c_str());
    }
    return nullptr;
}

char *commandNamed(const char *text, int state) {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> list;
        for (const CommandRow &row : Command_Table())
            list.emplace_back(row.Word);
        return list;
    }();
    return nextMatch(words, text, state);
}

char *programNamed(const char *text, int state) { return nextMatch(programNames, text, state); }

// Command names complete at the start of a line; the program's names after them.
char **complete(const char *text, int start, int /*end*/) {
    // start is the word's offset in the line, so a word after a leading blank already completes
    // from the program's names.
    return rl_completion_matches(text, start == 0 ? commandNamed : programNamed);
}

} // namespace

void Prompt_Begin() {
    // Taken before the first readline changes the settings. When it fails, Prompt_End leaves the
    // terminal as it is.
    terminalSaved = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    rl_attempted_completion_function = complete;
    rl_bind_key('\t', rl_complete);
    historyFile = historyPath();
    using_history();
    if (!historyFile.empty())
        read_history(historyFile.c_str());
}

bool Prompt_ReadLine(const char *prompt, std::string *line) {
    char *text = readline(prompt);
    if (text == nullptr)
        return false;
    *line = text;
    // Empty lines stay out of the history. add_history keeps its own copy, so the text can be
    // freed afterwards.
    if (*text != '\0')
        add_history(text);
    std::free(text);
    return true;
}

void Prompt_SetNames(std::vector<std::string> names) { programNames = std::move(names); }

void Prompt_End() {
    if (!historyFile.empty())
        write_history(historyFile.c_str());
    if (terminalSaved)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
