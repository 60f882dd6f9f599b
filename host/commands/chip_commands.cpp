// chip: what the driver and the probe tell of the chip, the line and the kit.
#include "driver/flash/flash_image.h"
#include "driver/ice/ice.h"
#include "host/commands/commands.h"
#include "host/output.h"
#include "host/result_fields.h"
#include "host/serial_ports.h"
#include "host/session.h"

// Reports the chip, its status signals, the flash layout and the connection, once as text and once
// as result fields. The action reads the four signals through the driver first and then adds
// constants and the session's options. The status record is built in a function outside the
// unnamed namespace because the shared header offers it to other command groups.
ResultRecord Commands_StatusRecord(bool ready, bool interrupt, bool reset, bool inIce) {
    return {{"ready", ready}, {"interrupt", interrupt}, {"reset", reset}, {"enterIce", inIce}};
}

namespace {

bool showChip(Session &session) {
    const DriverEntryPoints &driver = session.Driver();
    const bool ready = driver.ICE_IsRY();
    const bool interrupt = driver.ICE_IsINT();
    const bool reset = driver.ICE_IsRESET();
    const bool inIce = driver.ICE_IsEnterICE();
    // One check after the four reads covers them all: their bools alone do not tell a low signal
    // from a silent probe. Nothing has been printed yet, so a failure leaves no half report.
    if (!session.Answered())
        return false;
    const HostOptions &options = session.Options();
    // The driver connects only when the probe reports the chip of its tag.
    Output_Print("chip: QB73K302 (tag %s)\n", ICE_ChipTag);
    Output_Print("status: RY=%d INT=%d RESET=%d EnterICE=%d\n", ready, interrupt, reset, inIce);
    Output_Print("flash: %u bytes in pages of %u\n", static_cast<unsigned>(Flash_Size),
                 static_cast<unsigned>(Flash_PageSize));
    Output_Print("probe: COM%d (%s) at %d baud\n", static_cast<int>(options.Port),
                 SerialPort_Device(options.Port).c_str(), static_cast<int>(options.Baud));
    // An empty DriverFile option means the default library, whose name is shown instead.
    Output_Print("driver: %s, kit %s\n",
                 options.DriverFile.empty() ? DriverLibrary_DefaultFile
                                            : options.DriverFile.c_str(),
                 QB_KIT_VERSION);
    // Repeats the printed facts for a tool, except the driver file and the chip tag, which appear
    // in the text only.
    Result_Set("chip", std::string("QB73K302"));
    Result_SetRecord("status", Commands_StatusRecord(ready, interrupt, reset, inIce));
    Result_Set("flashSize", int64_t{Flash_Size});
    Result_Set("pageSize", int64_t{Flash_PageSize});
    Result_Set("port", int64_t{options.Port});
    Result_Set("device", SerialPort_Device(options.Port));
    Result_Set("baud", int64_t{options.Baud});
    Result_Set("kitVersion", std::string(QB_KIT_VERSION));
    return true;
}

} // namespace

CommandAction Chip_PrepareShow(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return showChip;
}
