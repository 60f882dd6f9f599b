// Splits a line of qbhost's standard input into words as a shell would.
#pragma once

#include <string>
#include <vector>

// Blanks separate words; double quotes group them (a backslash there keeps ", \, $ and `
// literal), single quotes group them with no escapes at all, and a backslash elsewhere keeps
// the next character. A word that starts with # begins a comment. False with a reason for
// an unterminated quote or a trailing backslash.
bool Words_Split(const std::string &line, std::vector<std::string> *words, std::string *error);
