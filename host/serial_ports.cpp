/*
 * Reads a port value by trying a plain number, then COMn in any case, then a device path.
 */
#include "host/serial_ports.h"

#include "host/arguments.h"

#include <cctype>

namespace {

constexpr int32_t MaxPort = 255;

bool comNumber(const std::string &text, int32_t *port) {
    if (text.size() < 4 || std::toupper(static_cast<unsigned char>(text[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(text[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(text[2])) != 'M')
        return false;
    int64_t number = 0;
    if (!Argument_Number(text.substr(3), 1, MaxPort, &number))
        return false;
    *port = static_cast<int32_t>(number);
    return true;
}

} // namespace

bool SerialPort_Parse(const std::string &text, int32_t *port, std::string *device,
                      std::string *error) {
    int64_t number = 0;
    // An empty device tells SerialPort_Bind to keep the link's own mapping, so a number or COMn
    // must not leave an old path here.
    device->clear();
    if (Argument_Number(text, 1, MaxPort, &number)) {
        *port = static_cast<int32_t>(number);
        return true;
    }
    if (comNumber(text, port))
        return true;
    // A slash or backslash is what marks a path: a bare "ttyUSB0" is reported as a bad port.
    if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos) {
        *port = SerialPort_NumberFor(text);
        *device = text;
        // On this failure port is 0 and device already holds the text, so callers must go by the
        // return value.
        if (*port != 0)
            return true;
        *error = "the link opens only COM ports: name '" + text + "' as COMn";
        return false;
    }
    *error = "bad port '" + text + "' (a COM number, COMn or a device path)";
    return false;
}
