// File arguments name files as seen from the folder qbhost was started in, also when the
// session runs in another one (--log-dir).
#pragma once

#include <string>

// From now on relative names are taken against this folder.
void FileArgument_SetBase(const std::string &folder);
// The name as the session finds it: unchanged unless it is relative and a base was set.
std::string FileArgument_Path(const std::string &name);
