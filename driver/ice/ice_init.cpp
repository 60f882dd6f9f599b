// Connect: bind the link library, open the port, wake the probe and identify the chip.
#include "driver/ice/commands.h"
#include "driver/ice/exchange.h"
#include "driver/ice/ice.h"
#include "driver/ice/link_binding.h"
#include "platform/sys.h"
#include "platform/ui.h"

#include <cstring>

// Brings up the connection in a fixed order: bind, open, connect, then two checks of the chip. The
// link must be bound first, because ICE_Connect calls its entry points without testing them.
int32_t LinkOpen = 0;

namespace {

constexpr char WarningCaption[] = "QB73K302";
constexpr uint16_t ProbeAddress = 0x0800;
constexpr uint8_t ProbeSlot = 0;
constexpr uint8_t SfrIe = 0xA8;
constexpr uint32_t WakeUpPauseMs = 25;

bool warn(const char *text) {
    platform::Ui_MessageBox(WarningCaption, text,
                            platform::MsgBox_IconWarning | platform::MsgBox_Ok);
    return false;
}

} // namespace

void ICE_Connect() {
    const LinkEntryPoints &link = Link_Entry();
    const uint8_t wakeUp[] = {0x00, FrameEnd};
    link.Uart_SendDataA(wakeUp, sizeof wakeUp);
    link.Uart_Reconnect();
    platform::Sleep_Ms(WakeUpPauseMs);
    // The tag's size counts its terminating zero, and the end mark takes that place: 2 + 7 gives
    // nine bytes, with six characters in the middle.
    uint8_t tag[2 + sizeof ICE_ChipTag] = {0x55, FrameStart};
    std::memcpy(tag + 2, ICE_ChipTag, sizeof ICE_ChipTag - 1);
    tag[sizeof tag - 1] = FrameEnd;
    Exchange_Send(cmd::ChipTag, tag, sizeof tag, ReplyShort, true);
}

bool ICE_InitFromFile(const char *linkFileName, int port, int baud) {
    if (!Link_Bind(linkFileName))
        return false;
    if (!Link_OpenPort(port, baud))
        return false;
    ICE_Connect();
    LinkOpen = 1;
    ICE_ReadChipStatus();
    if ((ChipStatus & ChipStatus_Expected) == 0)
        return warn("Target IC is not QB73K302!");
    ICE_InitOpcodeRegs();
    // Writing an address and reading it back proves that register traffic works both ways; the
    // read-back also covers a failed ICE_SetBP.
    ICE_SetBP(ProbeAddress);
    if (ICE_ReadBP(ProbeSlot) != ProbeAddress)
        return warn("Target IC not found or I2C bus error!");
    ICE_SetInterrupt();
    ICE_ReadSFR(SfrIe);
    ICE_ExitICE();
    // Removes the test breakpoint, which would otherwise stop the program at 0x0800, along with
    // any left in the probe.
    ICE_ClearAllBP();
    return true;
}

bool ICE_Init(int port, int baud) { return ICE_InitFromFile(Link_FileName, port, baud); }
