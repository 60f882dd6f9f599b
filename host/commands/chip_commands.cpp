// chip: what the driver and the probe tell of the chip, the line and the kit.
#include "driver/flash/flash_image.h"
#include "driver/ice/ice.h"
#include "host/commands/commands.h"
#include "host/serial_ports.h"
#include "host/session.h"

#include <cstdio>

namespace {

bool showChip(Session &session) {
    const DriverEntryPoints &driver = session.Driver();
    const bool ready = driver.ICE_IsRY();
    const bool interrupt = driver.ICE_IsINT();
    const bool reset = driver.ICE_IsRESET();
    const bool inIce = driver.ICE_IsEnterICE();
    if (!session.Answered())
        return false;
    const HostOptions &options = session.Options();
    // The driver connects only when the probe reports the chip of its tag.
    std::printf("chip: QB73K302 (tag %s)\n", ICE_ChipTag);
    std::printf("status: RY=%d INT=%d RESET=%d EnterICE=%d\n", ready, interrupt, reset, inIce);
    std::printf("flash: %u bytes in pages of %u\n", static_cast<unsigned>(Flash_Size),
                static_cast<unsigned>(Flash_PageSize));
    std::printf("probe: COM%d (%s) at %d baud\n", static_cast<int>(options.Port),
                SerialPort_Device(options.Port).c_str(), static_cast<int>(options.Baud));
    std::printf("driver: %s, kit %s\n",
                options.DriverFile.empty() ? DriverLibrary_DefaultFile : options.DriverFile.c_str(),
                QB_KIT_VERSION);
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
