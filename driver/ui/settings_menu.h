// The "Target Settings" menu row: the Target Setup dialog during a debug connection.
#pragma once

#include "driver/host_records.h"

// Runs the dialog on the driver's settings; an accepted change reconnects at once, anything
// else leaves the settings as they were.
void RunTargetSettings(HostMenuEntry *entry);
