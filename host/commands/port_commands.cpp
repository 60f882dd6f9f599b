// ports: the serial devices qbhost can see, for --port.
#include "host/commands/commands.h"
#include "host/output.h"
#include "host/serial_ports.h"

// The returned action ignores its session, so listing ports involves no target. Each port is
// printed as a line and added as a record, and finding none is still a success, with a message and
// no record.
CommandAction Ports_PrepareList(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return [](Session &) {
        const std::vector<SerialPortInfo> ports = SerialPort_List();
        if (ports.empty())
            Output_Print("no serial ports found\n");
        for (const SerialPortInfo &port : ports) {
            Output_Print("%-40s %s\n", port.Device.c_str(), port.Description.c_str());
            Result_AddRecord("ports", {{"device", port.Device}, {"description", port.Description}});
        }
        return true;
    };
}
