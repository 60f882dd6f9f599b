// The serial ports qbhost can see, and the device behind a COM number: the link opens COM
// numbers, users name devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A --port value: a COM number ("3"), "COM3", or a device path. False with a reason when
// it is none of these. A path is given the COM number the link will open it under.
bool SerialPort_Parse(const std::string &text, int32_t *port, std::string *device,
                      std::string *error);

// The COM number the link opens the device under: its own for a device the link names
// by number (/dev/ttyS4 is COM5, \\.\COM5 too), else 1 where the device can be bound to
// it (Linux); 0 when the link cannot open the device at all (Windows: only COM ports).
int32_t SerialPort_NumberFor(const std::string &device);
// Makes the link open the device for the COM number (on Linux through SERLINK_COM<N>);
// an empty device keeps the link's own mapping.
void SerialPort_Bind(int32_t port, const std::string &device);
// The device the link opens for the COM number.
std::string SerialPort_Device(int32_t port);

enum class DeviceState { Usable, Missing, NoPermission };
DeviceState SerialPort_Check(const std::string &device);

struct SerialPortInfo {
    std::string Device;
    std::string Description; // what the system says of it
};
std::vector<SerialPortInfo> SerialPort_List();
