// Runs under wine64 against the scripted probe on the COM port given as the argument: the
// process ends with the port open and the library loaded, as when the IDE quits while
// connected, so the exit hook closes the link after the system has ended its threads. The
// debug texts and the hook's end are written out as they happen; the test reads them.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

void writeLine(const char *prefix, const char *text) {
    // No C runtime here: this also runs while the process is ending.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(out, prefix, static_cast<DWORD>(std::strlen(prefix)), &written, nullptr);
    WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    WriteFile(out, "\n", 1, &written, nullptr);
}

LONG CALLBACK writeDebugText(EXCEPTION_POINTERS *exception) {
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2)
        writeLine("debug text: ", reinterpret_cast<const char *>(record->ExceptionInformation[1]));
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

int main(int argc, char **argv) {
    HMODULE hook = LoadLibraryA("link_unload_hook.dll");
    auto openLink = hook ? reinterpret_cast<bool (*)(int, int)>(
                               reinterpret_cast<void *>(GetProcAddress(hook, "Hook_OpenLink")))
                         : nullptr;
    if (argc < 2 || !openLink || !openLink(std::atoi(argv[1]), 115200)) {
        writeLine("", "FAILED: the link did not open");
        return 1;
    }
    AddVectoredExceptionHandler(1, writeDebugText);
    writeLine("", "ending the process with the port open");
    return 0;
}
