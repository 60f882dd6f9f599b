// A debugger host in miniature for the driver's dialogs: loads the driver library, binds a
// real top-level window, and runs each request that dialog_user posts to that window, as the
// IDE would from its menus and options pages:
//
//   dialog_host DRIVER.dll OPTION_TEXT
//
// The host keeps one option text, in its target record; DllUv3Cap works on that same text.
// While a request runs the window's title is "N: busy"; after it, "N: RESULT" (N counts the
// requests), and the line is also printed.
#include "dialog_protocol.h"

#include "driver/agdi.h"
#include "driver/host_records.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using AgInitFn = uint32_t (*)(uint32_t, void *);
using EnumUv351Fn = uint32_t (*)(void *, uint32_t);
using DllUv3CapFn = uint32_t (*)(uint32_t, void *);
using ReadMemFn = uint8_t (*)(const char *, uint32_t);
using WriteMemFn = void (*)(const char *, uint32_t, uint8_t);

// Handed to the driver in main and received back in hostProc. It lies below WM_APP, where the
// requests start, so the two cannot collide.
constexpr UINT OutputMessage = WM_USER + 7;

// The driver's entry points, filled in by main before the window exists; a missing one ends the
// program.
struct Driver {
    AgInitFn AG_Init;
    EnumUv351Fn EnumUv351;
    DllUv3CapFn DllUv3Cap;
    ReadMemFn ICE_ReadMem;
    WriteMemFn ICE_WriteMem;
};

Driver driver{};
HWND hostWindow = nullptr;
HWND activeDialog = nullptr; // the driver keeps it up to date
// The driver is given this variable's address in main. A menu request uses its WPARAM directly as
// the row index, so the sender must name a row that the table has.
HostMenuEntry *menu = nullptr;
uint8_t targetRecord[4096] = {};
// Points into the target record, so a change made through either is seen by both.
char *const optionText = reinterpret_cast<char *>(targetRecord) + TargetRecord_OptionText;
unsigned requests = 0;
constexpr size_t OptionTextRoom = 256;

// Counts first, so the first result is number 1. The flush matters when stdout is a pipe or a
// file: it also pushes out the driver's output and command lines printed during the request.
void report(const std::string &result) {
    ++requests;
    const std::string title = std::to_string(requests) + ": " + result;
    SetWindowTextA(hostWindow, title.c_str());
    std::printf("%s\n", title.c_str());
    std::fflush(stdout);
}

// The widest integer type is used because a handle's size differs between 32-bit and 64-bit
// builds, and long stays at 32 bits on Windows.
std::string hex(uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// Carries out one request and returns the text to report. The call into the driver is made
// directly, so the report waits until the driver returns.
std::string run(UINT request, WPARAM argument, LPARAM value) {
    HostCapRecord record{};
    record.OptionText = optionText;
    switch (request) {
    case Request_TargetSetup:
        // The option text is appended after the call has returned, so the answer shows it as the
        // dialog left it.
        return std::to_string(driver.DllUv3Cap(DllUv3Cap_TargetSetup, &record)) + " " + optionText;
    case Request_FlashSetup:
        return std::to_string(driver.DllUv3Cap(DllUv3Cap_FlashSetup, &record)) + " " + optionText;
    case Request_MenuRow:
        menu[argument].Handler(&menu[argument]);
        return "done";
    case Request_Connect:
        return std::to_string(driver.AG_Init(AgInit_Connect, nullptr));
    case Request_EndSession:
        driver.AG_Init(AgInit_EndSession, nullptr);
        return optionText;
    case Request_Poke:
        // Just the low byte of the value is written.
        driver.ICE_WriteMem("XDATA", static_cast<uint32_t>(argument), static_cast<uint8_t>(value));
        return "done";
    case Request_Peek:
        return hex(driver.ICE_ReadMem("XDATA", static_cast<uint32_t>(argument)));
    case Request_ActiveDialog:
        // With no dialog open this gives 0.
        return hex(reinterpret_cast<uintptr_t>(activeDialog));
    case Request_Activate:
        SetForegroundWindow(hostWindow);
        SetActiveWindow(hostWindow);
        return "done";
    default:
        return "unknown request";
    }
}

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    // LPARAM is used as a pointer to text, which works because the driver runs in the host's own
    // process. Other codes are accepted without printing.
    if (message == OutputMessage) {
        if (first == HostMessage_Output || first == HostMessage_DownloadOutput)
            std::printf("output: %s", reinterpret_cast<const char *>(second));
        return 0;
    }
    if (message >= Request_First && message <= Request_Last) {
        if (message == Request_Quit) {
            PostQuitMessage(0);
            return 0;
        }
        // A request that opens a dialog takes a while; a user started later sees it pending.
        SetWindowTextA(hostWindow, (std::to_string(requests) + ": busy").c_str());
        // If the driver runs a message loop inside the request, hostProc can be entered again and
        // answer another request first. Numbers therefore follow the order in which requests
        // finish, not the order in which they were posted.
        report(run(message, first, second));
        return 0;
    }
    if (message == WM_CLOSE)
        return 0; // only dialog_user's quit request ends the host
    return DefWindowProcA(window, message, first, second);
}

void commandFromDriver(uint32_t code, void *data) {
    if (code == HostCallback_Command)
        std::printf("command: %s", static_cast<const char *>(data));
}

template <typename Fn> bool resolve(HMODULE library, const char *name, Fn *function) {
    *function = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(library, name)));
    if (!*function)
        std::fprintf(stderr, "dialog_host: %s is missing\n", name);
    return *function != nullptr;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog_host DRIVER.dll OPTION_TEXT\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        std::fprintf(stderr, "dialog_host: cannot load %s\n", argv[1]);
        return 1;
    }
    // The chain stops at the first missing function, so one name is reported per run.
    if (!resolve(library, "AG_Init", &driver.AG_Init) ||
        !resolve(library, "EnumUv351", &driver.EnumUv351) ||
        !resolve(library, "DllUv3Cap", &driver.DllUv3Cap) ||
        !resolve(library, "ICE_ReadMem", &driver.ICE_ReadMem) ||
        !resolve(library, "ICE_WriteMem", &driver.ICE_WriteMem))
        return 1;

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = HostWindowClass;
    // Win32 expects a system colour used as a class brush to have 1 added.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterClassA(&windowClass);
    hostWindow = CreateWindowExA(0, HostWindowClass, "0: ready", WS_OVERLAPPEDWINDOW, 60, 40, 700,
                                 520, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!hostWindow)
        return 1;

    // The text has to be in place before the record is handed to the driver on the next line. It
    // is cut to 255 characters and the terminator.
    std::snprintf(optionText, OptionTextRoom, "%s", argv[2]);
    driver.EnumUv351(targetRecord, EnumUv351_TargetRecord);
    driver.AG_Init(AgInit_MenuTable, &menu);
    driver.AG_Init(AgInit_ActiveDialog, &activeDialog);
    driver.AG_Init(AgInit_HostWindow, hostWindow);
    driver.AG_Init(AgInit_HostInstance, windowClass.hInstance);
    // The message number itself travels in the pointer argument; it is not an address.
    driver.AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{OutputMessage}));
    driver.AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(commandFromDriver));
    ShowWindow(hostWindow, SW_SHOW);

    MSG message;
    // GetMessage returns 0 for the quit message and -1 on an error, and the comparison ends the
    // loop for both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Gives an open modeless dialog its Tab, Enter and Escape handling. A message it has taken
        // is already processed and must not be dispatched again.
        if (activeDialog && IsDialogMessageA(activeDialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The session ends while the window still exists, because the driver was given its handle.
    driver.AG_Init(AgInit_EndSession, nullptr);
    DestroyWindow(hostWindow);
    return 0;
}
