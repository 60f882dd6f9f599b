#include "port_driver.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "driver_service.h"

namespace {

constexpr char DevicePath[] = "\\\\.\\QBIOJ";
constexpr char DriverFile[] = "\\qb_io.sys";

constexpr DWORD Ioctl_MapPhysical = 0x80102040;
constexpr DWORD Ioctl_UnmapPhysical = 0x80102044;
constexpr DWORD Ioctl_GrantPorts = 0x80102048;
constexpr DWORD Ioctl_WithdrawPorts = 0x8010204C;

// The driver's record for mapping physical memory: four 32-bit fields in and out.
struct PhysMapRecord {
    uint32_t Section;
    uint32_t Size;
    uint32_t PhysicalAddress;
    uint32_t LinearAddress;
};
static_assert(sizeof(PhysMapRecord) == 16);

bool g_osIsNt = false;
HANDLE g_driver = INVALID_HANDLE_VALUE;

HANDLE OpenDevice() {
    return CreateFileA(DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

bool DriverImagePath(std::string &path) {
    char directory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) {
        return false;
    }
    path.assign(directory, length).append(DriverFile);
    return true;
}

// Installs and starts the driver when its device is missing, then opens the device.
HANDLE InstallAndOpenDevice() {
    std::string imagePath;
    if (!DriverImagePath(imagePath) || !Drv_Install(imagePath) || !Drv_Start()) {
        return INVALID_HANDLE_VALUE;
    }
    return OpenDevice();
}

bool Control(DWORD code, void *in, DWORD inSize, void *out, DWORD outSize) {
    DWORD returned = 0;
    return DeviceIoControl(g_driver, code, in, inSize, out, outSize, &returned, nullptr) != 0;
}

// Without a readable version the system is taken for NT, where ports need the driver: the
// other guess would execute port instructions that the system forbids.
bool SystemIsNt() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return !GetVersionExA(&version) || version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

bool PortDriver_Open() {
    g_osIsNt = SystemIsNt();
    if (!g_osIsNt) {
        return true;
    }
    if (g_driver == INVALID_HANDLE_VALUE) {
        g_driver = OpenDevice();
        if (g_driver == INVALID_HANDLE_VALUE) {
            g_driver = InstallAndOpenDevice();
        }
        if (g_driver == INVALID_HANDLE_VALUE) {
            return false;
        }
    }
    // A failed grant keeps the device open: the next attempt asks again on the same handle.
    return Control(Ioctl_GrantPorts, nullptr, 0, nullptr, 0);
}

void PortDriver_Close() {
    if (g_osIsNt && g_driver != INVALID_HANDLE_VALUE) {
        Control(Ioctl_WithdrawPorts, nullptr, 0, nullptr, 0);
        CloseHandle(g_driver);
        g_driver = INVALID_HANDLE_VALUE;
    }
}

// Outside NT there is no mapping service to reach, so the read fails and the caller keeps
// its default.
bool PortDriver_ReadPhysDword(uint32_t physicalAddress, uint32_t &value) {
    if (!g_osIsNt || g_driver == INVALID_HANDLE_VALUE) {
        return false;
    }
    PhysMapRecord map{0, sizeof value, physicalAddress, 0};
    if (!Control(Ioctl_MapPhysical, &map, sizeof map, &map, sizeof map)) {
        return false;
    }
    const uintptr_t pointer =
        uintptr_t{map.LinearAddress} + (physicalAddress - map.PhysicalAddress);
    if (pointer == 0) {
        return false;
    }
    std::memcpy(&value, reinterpret_cast<const void *>(pointer), sizeof value);
    PhysMapRecord unmap{map.Section, 0, 0, static_cast<uint32_t>(pointer)};
    Control(Ioctl_UnmapPhysical, &unmap, sizeof unmap, nullptr, 0);
    return true;
}
