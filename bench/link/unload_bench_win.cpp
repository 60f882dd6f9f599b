// How long closing the open link takes under wine64 against `ptyprobe` on the COM port given
// as argument, on the two ways the IDE lets go of the driver: unloading it, whose exit hook
// closes the link, and quitting while connected, when the same hook runs after the system
// has ended the link's threads and detached the link, and leaves it to the system. The goal
// is the link's own pauses on close plus 100 ms.
#include "unload_with_open_port.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int Baud = 115200;
constexpr char ChildFlag[] = "--exit-with-port-open";

double nowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The child: opens the link through the hook and ends the process, saying when.
int exitWithPortOpen(int port) {
    HMODULE hook = LoadLibraryA("link_unload_hook.dll");
    auto openLink = hook ? reinterpret_cast<bool (*)(int, int)>(
                               reinterpret_cast<void *>(GetProcAddress(hook, "Hook_OpenLink")))
                         : nullptr;
    if (!openLink || !openLink(port, Baud))
        return 1;
    std::printf("%.3f\n", nowMs());
    std::fflush(stdout);
    return 0;
}

// Runs this program as the child and answers the time from its end of main to the end of
// its process, or a negative figure when it failed.
double timeProcessExit(const char *self, int port) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine =
        std::string("\"") + self + "\" " + std::to_string(port) + " " + ChildFlag;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &child);
    CloseHandle(writeEnd);
    std::string output;
    char chunk[64];
    DWORD got = 0;
    while (started && ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        output.append(chunk, got);
    CloseHandle(readEnd);
    if (!started)
        return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    const double ended = nowMs();
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return code == 0 && !output.empty() ? ended - std::atof(output.c_str()) : -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    const int port = std::atoi(argv[1]);
    if (argc > 2 && std::strcmp(argv[2], ChildFlag) == 0)
        return exitWithPortOpen(port);

    // Close_Port: one 50 ms wait for the dispatcher to take its quit message, then 500 ms.
    constexpr double LinkPausesMs = 550;
    constexpr double GoalMs = LinkPausesMs + 100;
    linkunload::Outcome outcome = linkunload::unloadWithOpenPort(port, Baud);
    if (!outcome.Opened)
        return 1;
    std::printf("unload with the port open: %.0f ms, goal %.0f ms (the link's pauses %.0f ms "
                "+ 100 ms), ratio %.2f\n",
                outcome.UnloadMs, GoalMs, LinkPausesMs, outcome.UnloadMs / GoalMs);
    const double exitMs = timeProcessExit(argv[0], port);
    if (exitMs < 0) {
        std::printf("quitting with the port open, under wine64: the child process failed\n");
        return 1;
    }
    std::printf("quitting with the port open, under wine64: %.0f ms, goal %.0f ms (the link's "
                "pauses %.0f ms "
                "+ 100 ms), ratio %.2f\n",
                exitMs, GoalMs, LinkPausesMs, exitMs / GoalMs);
    return 0;
}
