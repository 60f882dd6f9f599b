// The prompt on Windows: the console's own line editing and history (arrow keys, F7);
// no completion.
#include "host/prompt.h"

#include <cstdio>
#include <iostream>

void Prompt_Begin() {}

bool Prompt_ReadLine(const char *prompt, std::string *line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    return static_cast<bool>(std::getline(std::cin, *line));
}

void Prompt_SetNames(std::vector<std::string> /*names*/) {}

void Prompt_End() {}
