// Unloads a library whose exit hook closes the link's open port, as the IDE unloads the
// driver, and notes the debug texts that the link emits meanwhile.
#pragma once

#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace linkunload {

struct Outcome {
    bool Opened = false;
    bool LinkReleased = false; // Serlink.dll was gone after the unload
    double UnloadMs = 0;
    std::vector<std::string> DebugTexts;
};

inline std::mutex textsMutex;
inline std::vector<std::string> texts;

// Debug texts reach a process as exceptions; the first look at them is ours.
inline LONG CALLBACK noteDebugText(EXCEPTION_POINTERS *exception) {
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        std::lock_guard guard(textsMutex);
        texts.emplace_back(reinterpret_cast<const char *>(record->ExceptionInformation[1]));
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

inline Outcome unloadWithOpenPort(int port, int baud) {
    Outcome outcome;
    HMODULE hook = LoadLibraryA("link_unload_hook.dll");
    if (!hook)
        return outcome;
    auto openLink = reinterpret_cast<bool (*)(int, int)>(
        reinterpret_cast<void *>(GetProcAddress(hook, "Hook_OpenLink")));
    outcome.Opened = openLink && openLink(port, baud);
    void *handler = AddVectoredExceptionHandler(1, noteDebugText);
    auto start = std::chrono::steady_clock::now();
    FreeLibrary(hook);
    outcome.UnloadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RemoveVectoredExceptionHandler(handler);
    outcome.LinkReleased = GetModuleHandleA("Serlink.dll") == nullptr;
    std::lock_guard guard(textsMutex);
    outcome.DebugTexts = texts;
    return outcome;
}

} // namespace linkunload
