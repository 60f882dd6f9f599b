// qbhost's command line and its lines of standard input: any words are accepted or refused
// with a reason, without fault.
#include "host/command_line.h"
#include "host/command_table.h"
#include "host/words.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);

    // As arguments: NUL bytes separate them, as in a process's argument vector.
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(input.substr(start, end - start));
    arguments.push_back(input.substr(start));
    HostOptions options;
    std::string error;
    if (!CommandLine_Parse(arguments, &options, &error) && error.empty()) {
        std::fprintf(stderr, "a refused command line gives no reason\n");
        std::abort();
    }

    // As a line of standard input.
    std::vector<std::string> words;
    std::vector<PreparedCommand> commands;
    error.clear();
    if ((!Words_Split(input, &words, &error) || !Command_ParseList(words, 0, &commands, &error)) &&
        error.empty()) {
        std::fprintf(stderr, "a refused line gives no reason\n");
        std::abort();
    }
    return 0;
}
