#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct MessageBoxSeen {
    std::string Caption;
    std::string Text;
};

struct SetupRun {
    DWORD ExitCode = STILL_ACTIVE;
    bool TimedOut = false;
    bool FormShown = false;
    std::vector<MessageBoxSeen> Boxes; // each one was closed with OK
};

// Runs QB_Dll_Install.exe with `arguments` in `workingFolder` (empty: this process's) and waits
// a bounded time for it to end. Message boxes it shows are recorded and closed, so an
// unattended run never blocks on one, whether Wine has a display or not.
SetupRun Setup_Run(const std::string &arguments, const std::string &workingFolder = "");
