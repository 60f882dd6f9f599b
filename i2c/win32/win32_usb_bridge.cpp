/*
 * Searches the present devices of one interface class for the first that opens, keeps that handle,
 * and hands its path to the pipe object. Find must succeed before the pipes can open, because it
 * supplies their path. The interface handle and the pipes have separate lifetimes: releasing one
 * leaves the other as it was.
 */
#include "win32_usb_bridge.h"

#include <setupapi.h>

#include <string>
#include <vector>

namespace {

constexpr GUID BridgeInterfaceClass = {
    0xC0CF064C, 0x6563, 0x11D2, {0xB6, 0x77, 0x00, 0xC0, 0xDF, 0xE4, 0xC1, 0xF3}};

// A list that keeps failing without ending is given up rather than walked forever.
constexpr DWORD MaxInterfaceIndex = 1024;

bool IsOpen(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

HANDLE OpenExisting(const std::string &path) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

void Close(HANDLE &handle) {
    if (IsOpen(handle)) {
        CloseHandle(handle);
    }
    handle = INVALID_HANDLE_VALUE;
}

bool InterfacePath(HDEVINFO devices, SP_DEVICE_INTERFACE_DATA &interfaceData, std::string &path) {
    DWORD size = 0;
    // This call only asks for the size and is expected to fail, so its result is ignored; if no
    // size comes back, the check below catches it.
    SetupDiGetDeviceInterfaceDetailA(devices, &interfaceData, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        return false;
    }
    std::vector<unsigned char> buffer(size);
    auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A *>(buffer.data());
    // The API wants the size of the fixed structure here, not of the whole buffer with the path
    // behind it.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(devices, &interfaceData, detail, size, nullptr,
                                          nullptr)) {
        return false;
    }
    // Copies the text out, since the buffer ends with this function.
    path = detail->DevicePath;
    return true;
}

// The first interface of the class that opens, and its path.
HANDLE OpenFirstInterface(HDEVINFO devices, std::string &path) {
    for (DWORD index = 0; index < MaxInterfaceIndex; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        if (!SetupDiEnumDeviceInterfaces(devices, nullptr, &BridgeInterfaceClass, index,
                                         &interfaceData)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS) {
                break;
            }
            // One entry that cannot be read does not hide the ones after it.
            continue;
        }
        if (InterfacePath(devices, interfaceData, path)) {
            // An interface that is listed but refuses to open is passed over, and the search goes
            // on.
            HANDLE handle = OpenExisting(path);
            if (IsOpen(handle)) {
                return handle;
            }
        }
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool Win32UsbBridge::Find() {
    HDEVINFO devices = SetupDiGetClassDevsA(&BridgeInterfaceClass, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (devices == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::string path;
    HANDLE found = OpenFirstInterface(devices, path);
    // The path is already a string of its own and the handle is independent, so the list can go on
    // success and failure alike.
    SetupDiDestroyDeviceInfoList(devices);
    // A failed search leaves the earlier handle and pipe paths in place.
    if (!IsOpen(found)) {
        return false;
    }
    // A bridge found again replaces the one held before.
    Close(interface_);
    interface_ = found;
    // The pipe names are appended directly, so the separator is added here. Pipes already open
    // keep their handles; the new path counts from the next OpenPipes.
    pipes_.SetDevicePath(path + '\\');
    return true;
}

void Win32UsbBridge::Release() { Close(interface_); }

bool Win32UsbBridge::OpenPipes() { return pipes_.Open(); }

bool Win32UsbBridge::WritePacket(const UsbPacket &packet) {
    return pipes_.Write(packet.data(), packet.size());
}

bool Win32UsbBridge::Read(uint8_t *buffer, size_t count) { return pipes_.Read(buffer, count); }

void Win32UsbBridge::ClosePipes() { pipes_.Close(); }
