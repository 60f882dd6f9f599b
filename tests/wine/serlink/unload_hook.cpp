// Plays the driver's side of the link at unload: binds Serlink.dll by file name, opens the
// port and arms an exit hook that closes the port and releases the library. The hook thus
// runs while the loader unloads this library, under the loader lock, as the driver's does.
#include <windows.h>

#include <cstdlib>

namespace {

HMODULE link = nullptr;
bool (*closePort)() = nullptr;

void unloadLink() {
    closePort();
    FreeLibrary(link);
    // Written without the C runtime: at process exit this runs while the process ends.
    const char done[] = "exit hook done\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), done, sizeof done - 1, &written, nullptr);
}

template <typename Fn> Fn bind(const char *name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(link, name)));
}

} // namespace

extern "C" __declspec(dllexport) bool Hook_OpenLink(int port, int baud) {
    link = LoadLibraryA("Serlink.dll");
    if (!link)
        return false;
    auto openPort = bind<bool (*)(int, int)>("Open_Port");
    closePort = bind<bool (*)()>("Close_Port");
    if (!openPort || !closePort)
        return false;
    std::atexit(unloadLink);
    return openPort(port, baud);
}
