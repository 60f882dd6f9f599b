/*
 * Takes the host's initialisation calls and sorts them by the high byte of the code into connect,
 * feature query, binding and session requests. Bindings store the host's pointers in Driver, where
 * the breakpoint and run code later finds them. Connect clears what the last session left before
 * it opens the link; the end of a session sets SessionEnded and releases the target, and a new
 * connect clears that flag again.
 */
#include "driver/agdi.h"
#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/emulator_link.h"
#include "driver/export_guard.h"
#include "driver/flash_download.h"
#include "driver/host_menu.h"
#include "driver/host_output.h"
#include "driver/register_view.h"
#include "driver/shadow.h"

namespace {

constexpr char RefreshCommand[] = "U $\n";

uint32_t connect() {
    Driver.SessionEnded = 0;
    Driver.FeatureFlags &= ~FeatureFlags_QueryBits;
    Driver.DownloadOutputFlag = 0;
    // A go that ended with the session left its arming behind; every slot is cleared below.
    Driver.ArmDepth = 0;
    Bp_ForgetArmed();
    Driver.CondBpCount1 = 0;
    Driver.CondBpCount2 = 0;
    Shadow_BuildConnectMap();
    const int result = Link_Open();
    if (result == 0) {
        RegView_Register();
        Host_Command(RefreshCommand);
    }
    Driver.HistoryCount = 0;
    return static_cast<uint32_t>(result);
}

uint32_t queryFeature(uint32_t item) {
    // Items 1-7 map to bits 0-6, so item 3 tests bit 2. Item 0 has to be turned away here, as item
    // - 1 would wrap to a shift far beyond the word's width.
    if (item < 1 || item > 7)
        return 0;
    return (Driver.FeatureFlags >> (item - 1)) & 1;
}

// Stores a value where the host's pointer says; a null pointer is ignored.
template <typename Value> void storeAt(void *destination, Value value) {
    if (destination)
        *static_cast<Value *>(destination) = value;
}

uint32_t bind(uint32_t code, void *argument) {
    switch (code) {
    case AgInit_MenuTable:
        // Here the argument says where to write the table's address; in the cases that fill Driver
        // it is the value to keep.
        storeAt<HostMenuEntry *>(argument, HostMenu);
        break;
    case AgInit_MenuUpdate:
        storeAt<void (*)()>(argument, Menu_UpdateDialogs);
        break;
    case AgInit_ActiveDialog:
        Driver.HostActiveDialog = static_cast<platform::WindowHandle *>(argument);
        break;
    case AgInit_HostWindow:
        Driver.HostWindow = argument;
        platform::Ui_SetMessageBoxOwner(argument); // the driver's and its emulator layer's boxes
        break;
    case AgInit_HostInstance:
        Driver.HostInstance = argument;
        break;
    case AgInit_BreakList:
        // The address of the list's head pointer is kept, not the head itself, so each walk starts
        // from the host's current first record.
        Driver.HostBreakList = static_cast<HostBreakpoint **>(argument);
        break;
    case AgInit_CurrentPC:
        Driver.HostCurrentPC = static_cast<uint32_t *>(argument);
        break;
    case AgInit_HostMessage:
        // The message number travels in the pointer argument itself and is never dereferenced.
        Driver.HostMessage = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
        break;
    case AgInit_HostCallback:
        Driver.HostCallback = reinterpret_cast<HostCallbackFn>(argument);
        break;
    case AgInit_FlashErase:
        Driver.DownloadOutputFlag = 1;
        return static_cast<uint32_t>(FlashErase());
    case AgInit_FlashDownload:
        return static_cast<uint32_t>(FlashDownload());
    default:
        break;
    }
    return 0;
}

void endSession() {
    Driver.DownloadOutputFlag = 0;
    // Set before the link is released, so that a go under way sees the session over and returns
    // without disarming through a released link.
    Driver.SessionEnded = 1;
    Menu_CloseDialogs();
    Link_Release();
    if (Driver.TargetRecord)
        FormatTargetOptions(reinterpret_cast<char *>(Driver.TargetRecord) +
                            TargetRecord_OptionText);
}

void resetTarget() {
    if (Driver.SessionEnded || !Driver.HostWindow)
        return;
    Target_Reset();
    Host_Command(RefreshCommand);
    Driver.HistoryCount = 0;
}

uint32_t dispatch(uint32_t code, void *argument) {
    const uint32_t group = code & 0xFF00;
    const uint32_t item = code & 0xFF;
    switch (group) {
    case AgInit_Connect:
        return connect();
    case AgInit_FeatureQuery:
        return queryFeature(item);
    case AgInit_Bind:
        return bind(code, argument);
    case AgInit_Session:
        if (code == AgInit_EndSession)
            endSession();
        if (code == AgInit_ResetTarget)
            resetTarget();
        return 0;
    default:
        return 0;
    }
}

} // namespace

uint32_t AG_Init(uint32_t code, void *argument) {
    // The breakpoint exports pass SessionEnded as the first argument; here it is false, because a
    // connect has to get through after a session has ended.
    return Export_Run(false, 0u, [&] { return dispatch(code & 0xFFFF, argument); });
}
