// Shared by the programs that work a Windows user interface under Wine from outside, one
// scripted action after another.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

// Names the action that failed; the script stops there.
inline bool Fail(const std::string &what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return false;
}

// Polls until `ready` holds; false after half a minute, which no window of ours needs.
inline bool Wait_Until(const std::function<bool()> &ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Asks the window itself, so that a control of another process gives its own text too; a
// hung window gives up after two seconds.
inline std::string Window_Text(HWND window) {
    char text[1024] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

inline std::string Class_Name(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}
