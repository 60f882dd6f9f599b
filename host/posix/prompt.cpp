// The prompt through libedit: editing, history in the user's state folder, completion of
// command names.
#include "host/prompt.h"

#include "host/command_table.h"

#include <cstdlib>
#include <cstring>
#include <editline/readline.h>
#include <filesystem>
#include <termios.h>
#include <unistd.h>

namespace {

std::string historyFile;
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
    std::filesystem::create_directories(folder, error);
    return error ? "" : (folder / "history").string();
}

char *commandNamed(const char *text, int state) {
    static size_t next = 0;
    if (state == 0)
        next = 0;
    const std::vector<CommandRow> &table = Command_Table();
    while (next < table.size()) {
        const char *word = table[next++].Word;
        if (std::strncmp(word, text, std::strlen(text)) == 0)
            return strdup(word);
    }
    return nullptr;
}

// Command names complete at the start of a line; elsewhere nothing is offered.
char **complete(const char *text, int start, int /*end*/) {
    return start == 0 ? rl_completion_matches(text, commandNamed) : nullptr;
}

} // namespace

void Prompt_Begin() {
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
    if (*text != '\0')
        add_history(text);
    std::free(text);
    return true;
}

void Prompt_End() {
    if (!historyFile.empty())
        write_history(historyFile.c_str());
    if (terminalSaved)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
