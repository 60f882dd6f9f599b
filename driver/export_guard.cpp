/*
 * Brackets a host request: unanswered probe exchanges are cleared at the start, so whatever is
 * found at the end belongs to this request.
 */
#include "driver/export_guard.h"

#include "driver/host_output.h"
#include "driver/ice/ice.h"
#include "driver/session.h"

// An ended session refuses whatever the feature bit says; in a live session, a target that is not
// running refuses nothing.
bool Export_Refuses(uint32_t featureBit) {
    return Driver.SessionEnded || (Driver.TargetRunning && (Driver.FeatureFlags & featureBit) == 0);
}

void Export_Begin() { ICE_TakeUnanswered(); }

void Export_ReportSilentProbe() {
    if (ICE_TakeUnanswered() == 0)
        return;
    Host_Print("*** Error: the probe on COM%d did not answer (check the cable, the port number "
               "and the probe's power)\n",
               static_cast<int>(Driver.TargetSettings.Port));
}

void Export_End() {
    Export_ReportSilentProbe();
    Session_CloseIfEnded();
}
