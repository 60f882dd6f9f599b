// Binds the bridge to Windows when the library loads and runs its clean-ups when it unloads.
#include <windows.h>

#include "bridge_state.h"
#include "win32_block_host.h"
#include "win32_port_system.h"
#include "win32_usb_bridge.h"

namespace {

Win32PortSystem g_port;
Win32UsbBridge g_usb;
Win32BlockHost g_block(Block_MappingName, Block_LockName);

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        Bridge_Attach({&g_port, &g_usb, &g_block});
    } else if (reason == DLL_PROCESS_DETACH) {
        Bridge_Unload();
    }
    return TRUE;
}
