#include "driver/emulator_link.h"

#include "driver/driver_state.h"
#include "driver/ice/ice.h"
#include "driver/shadow.h"

int Link_Open() {
    const TargetSettings &settings = Driver.TargetSettings;
    return ICE_Init(settings.Port, settings.Baud) ? 0 : 1;
}

void Link_Release() {
    Shadow_FreeAll();
    if (!LinkOpen)
        return;
    LinkOpen = 0;
    ICE_ReleaseTarget();
}

void Target_Reset() {
    ICE_RunMcu();
    ICE_Reset();
}
