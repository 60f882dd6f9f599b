// Files qbhost reads whole: a device or a pipe could be read without end.
#pragma once

#include <string>

// False, saying "PATH is not a file", when path names something other than a regular file;
// a path that does not exist passes (its reader says so).
bool PlainFile_Check(const std::string &path, std::string *error);
