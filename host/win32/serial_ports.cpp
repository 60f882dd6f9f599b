// COM ports on Windows: the link opens COM n as \\.\COMn.
#include "host/serial_ports.h"

#include "host/arguments.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr char DevicePrefix[] = "\\\\.\\COM";

} // namespace

// Gives 12 for \\.\COM12, and 0 for a name without the prefix or with a number outside 1 to 255.
int32_t SerialPort_NumberFor(const std::string &device) {
    int64_t number = 0;
    if (device.rfind(DevicePrefix, 0) == 0 &&
        Argument_Number(device.substr(sizeof DevicePrefix - 1), 1, 255, &number))
        return static_cast<int32_t>(number);
    return 0;
}

// Nothing to record: SerialPort_Device builds the name from the port number alone.
void SerialPort_Bind(int32_t, const std::string &) {}

std::string SerialPort_Device(int32_t port) {
    std::string device = DevicePrefix;
    device += std::to_string(port);
    return device;
}

DeviceState SerialPort_Check(const std::string &device) {
    // Share mode 0 asks for exclusive use, as serial ports require, so a port already open
    // elsewhere fails here.
    const HANDLE handle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return DeviceState::Usable;
    }
    // Read at once, before another system call can replace the error.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return DeviceState::Missing;
    if (error == ERROR_ACCESS_DENIED)
        return DeviceState::NoPermission; // also a port another program holds
    return DeviceState::Usable;
}

std::vector<SerialPortInfo> SerialPort_List() {
    std::vector<char> names(65536);
    const DWORD length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::vector<SerialPortInfo> ports;
    // The buffer holds names that each end in a null, with an empty name after the last. A failed
    // query returns length 0 and so gives an empty list.
    for (const char *name = names.data(); length != 0 && *name; name += strlen(name) + 1) {
        if (std::string(name).rfind("COM", 0) != 0)
            continue;
        char target[512] = "";
        QueryDosDeviceA(name, target, sizeof target);
        ports.push_back({name, target});
    }
    // Names compare as text, so COM10 comes before COM2.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortInfo &a, const SerialPortInfo &b) { return a.Device < b.Device; });
    return ports;
}
