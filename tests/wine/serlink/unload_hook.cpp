// Plays the driver's side of the link at unload with the driver's own binding: binds
// Serlink.dll by file name and opens the port, which arms the driver's exit hook. The hook
// thus runs while the loader unloads this library, under the loader lock, as the driver's
// does; or, when the process ends with this library loaded, while the process ends.
#include "driver/ice/link_binding.h"
#include "platform/sys.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Armed before the driver's hook, so it runs after it.
void reportHooksDone() {
    const char *text = platform::Process_Ending() ? "exit hooks done (process ending: yes)\n"
                                                  : "exit hooks done (process ending: no)\n";
    // Written without the C runtime: at process exit this runs while the process ends.
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

} // namespace

extern "C" __declspec(dllexport) bool Hook_OpenLink(int port, int baud) {
    std::atexit(reportHooksDone);
    return Link_Bind(Link_FileName) && Link_OpenPort(port, baud);
}
