#pragma once

#include <windows.h>

#include <string>

// Enters every driver key that the IDE's configuration file lacks, after saving a backup copy
// of the file beside it. A failure is reported with an error box owned by `owner` (which may be
// null). A relative name means the working folder. Returns true when the file could be opened
// and every missing key was written.
bool Reg_Register(HWND owner, const std::string &configName);
