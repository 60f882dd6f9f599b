#include "driver/emulator_link.h"

#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/ice/ice.h"
#include "driver/link_patience.h"
#include "driver/shadow.h"

uint32_t Link_RecoveryMs = 3500;

int Link_Open() {
    const TargetSettings &settings = Driver.TargetSettings;
    return ICE_Init(settings.Port, settings.Baud) ? 0 : 1;
}

void Link_Release() {
    Shadow_FreeAll();
    if (!LinkOpen)
        return;
    LinkOpen = 0;
    // A released chip must run free: no slot of a deleted breakpoint left to stop it.
    Bp_ClearArmed();
    Link_Patiently(ICE_ReleaseTarget);
}

void Target_Reset() {
    ICE_RunMcu();
    ICE_Reset();
}
