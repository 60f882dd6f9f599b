// The driver's connection to the emulator, made and released through the ICE layer.
#pragma once

// Connects with the port and rate of the settings: 0 when connected, 1 when not.
int Link_Open();
// Releases the target if the connection was made; a second call does nothing more.
void Link_Release();
// Runs the MCU, then stops it at its reset state.
void Target_Reset();
