// Serial devices on Linux: the link opens COM n as SERLINK_COM<n>, else /dev/ttyS<n-1>.
#include "host/serial_ports.h"

#include "host/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char NumberedPrefix[] = "/dev/ttyS";

// A folder that is missing or can't be opened gives an empty list. Names starting with a dot are
// left out, "." and ".." among them.
std::vector<std::string> entriesOf(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order. The sort is by character, so "ttyUSB10" comes before "ttyUSB2".
    std::sort(names.begin(), names.end());
    return names;
}

std::string resolved(const std::string &path) {
    char target[PATH_MAX];
    // A path that can't be resolved comes back unchanged.
    return realpath(path.c_str(), target) ? std::string(target) : path;
}

// The kernel driver behind a tty: "ftdi_sio", "cdc_acm", "serial8250"; empty when it has
// no device (a ttyS with no UART behind it).
std::string driverOf(const std::string &name) {
    const std::string link = resolved("/sys/class/tty/" + name + "/device/driver");
    const size_t slash = link.rfind('/');
    return link.rfind("/sys/", 0) == 0 && slash != std::string::npos ? link.substr(slash + 1) : "";
}

// Searching backwards from position 0 tests the start of the text alone.
bool hasPrefix(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

int32_t SerialPort_NumberFor(const std::string &device) {
    int64_t number = 0;
    // sizeof counts the terminating zero, hence the - 1. "/dev/ttyS4" leaves "4" and gives COM5;
    // the range 0 to 254 keeps the result within 1 to 255. Other devices, such as "/dev/ttyUSB0",
    // get COM1.
    if (hasPrefix(device, NumberedPrefix) &&
        Argument_Number(device.substr(sizeof NumberedPrefix - 1), 0, 254, &number))
        return static_cast<int32_t>(number + 1);
    return 1;
}

void SerialPort_Bind(int32_t port, const std::string &device) {
    // The final 1 replaces a value already set. Session::connect calls this before the driver's
    // connect, so that the link finds the variable.
    if (!device.empty())
        setenv(("SERLINK_COM" + std::to_string(port)).c_str(), device.c_str(), 1);
}

std::string SerialPort_Device(int32_t port) {
    const char *named = std::getenv(("SERLINK_COM" + std::to_string(port)).c_str());
    // A variable set to nothing counts as unset: COM5 is then "/dev/ttyS4".
    return named && *named ? named : NumberedPrefix + std::to_string(port - 1);
}

DeviceState SerialPort_Check(const std::string &device) {
    struct stat status {};
    if (stat(device.c_str(), &status) != 0)
        return DeviceState::Missing;
    // Only a refusal by permissions is reported; a failure of access for another reason still
    // counts as usable.
    if (access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
        return DeviceState::NoPermission;
    return DeviceState::Usable;
}

std::vector<SerialPortInfo> SerialPort_List() {
    std::vector<SerialPortInfo> ports;
    // An adapter can be listed twice, here under its by-id link and below under its /dev name.
    for (const std::string &name : entriesOf("/dev/serial/by-id")) {
        const std::string path = "/dev/serial/by-id/" + name;
        ports.push_back({path, "-> " + resolved(path)});
    }
    for (const std::string &name : entriesOf("/dev")) {
        if (!hasPrefix(name, "ttyUSB") && !hasPrefix(name, "ttyACM") && !hasPrefix(name, "ttyS"))
            continue;
        const std::string driver = driverOf(name);
        if (hasPrefix(name, "ttyS") && (driver.empty() || driver == "serial8250"))
            continue; // a ttyS without a UART of its own answers nothing
        ports.push_back({"/dev/" + name, driver.empty() ? "serial device" : driver});
    }
    return ports;
}
