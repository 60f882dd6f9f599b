/*
 * Builds the failure message by ruling causes out in order: SerialPort_Check tests the device
 * first, and only for a usable one does probeAnswered decide between a wrong chip and a probe that
 * gave no answer.
 */
#include "host/connect_failure.h"

#include "host/serial_ports.h"

std::string ConnectFailure_Reason(int32_t port, const std::string &device, bool probeAnswered) {
    std::string where = "COM";
    where += std::to_string(port);
    where += " (" + device + ")";
    switch (SerialPort_Check(device)) {
    case DeviceState::Missing:
        return where + ": the device does not exist (qbhost ports lists those it can see)";
    case DeviceState::NoPermission:
        return where + ": permission denied: add yourself to the dialout group";
    case DeviceState::Usable:
        break;
    }
    if (probeAnswered)
        return "the probe on " + where + " answered, but the chip is not a QB73K302";
    return "no probe answered on " + where + ": check the cable, the port and the probe's power";
}
