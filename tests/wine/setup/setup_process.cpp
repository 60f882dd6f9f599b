/*
 * Starts the setup program and polls it until it exits or the run limit passes. Between polls it
 * goes through the top-level windows, and the callback writes what it finds straight into the
 * result through the pointers in the watch record. Message boxes are answered during this loop, so
 * the process can carry on to its exit code.
 */
#include "setup_process.h"

#include "tests/support/window_script/window_script.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace {

constexpr auto RunLimit = std::chrono::seconds(30);
constexpr int MessageBoxTextId = 0xFFFF;

// CMake hands over the build path; Wine's drive Z: is the Unix root.
std::string Setup_ExePath() {
    std::string path = std::string("Z:") + QB_DLL_INSTALL_EXE;
    std::ranges::replace(path, '/', '\\');
    return path;
}

struct Watch {
    DWORD ProcessId;
    SetupRun *Run;
    std::set<HWND> *Closed;
};

BOOL CALLBACK Watch_Window(HWND window, LPARAM context) {
    auto &watch = *reinterpret_cast<Watch *>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Other programs may show windows of the same classes, so the process id decides; returning
    // TRUE keeps the enumeration going.
    if (owner != watch.ProcessId || !IsWindowVisible(window))
        return TRUE;
    const std::string className = Class_Name(window);
    if (className == "TForm1")
        watch.Run->FormShown = true;
    // A box can still be open on the next pass; the set lets each handle be recorded and answered
    // once.
    if (className == "#32770" && watch.Closed->insert(window).second) {
        watch.Run->Boxes.push_back(
            {Window_Text(window), Window_Text(GetDlgItem(window, MessageBoxTextId))});
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

} // namespace

SetupRun Setup_Run(const std::string &arguments, const std::string &workingFolder) {
    SetupRun run;
    const std::string exe = Setup_ExePath();
    // CreateProcessA may write to its command line, so this has to be a modifiable string.
    std::string commandLine = "\"" + exe + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &process))
        return run;

    std::set<HWND> closed;
    Watch watch{process.dwProcessId, &run, &closed};
    const auto deadline = std::chrono::steady_clock::now() + RunLimit;
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Termination is asynchronous; the second wait lets the process end before its exit
            // code is read.
            TerminateProcess(process.hProcess, 255);
            WaitForSingleObject(process.hProcess, 5000);
            run.TimedOut = true;
            break;
        }
        EnumWindows(Watch_Window, reinterpret_cast<LPARAM>(&watch));
    }
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}
