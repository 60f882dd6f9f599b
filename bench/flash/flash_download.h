// Erase, program and verify a full 8 KB image as the IDE asks for it, through the driver
// and whatever link is in place, against a probe pacing its line at 115200 baud. Prints
// the time from the erase request to the end of the program request as a ratio to the
// wire-time floor (every byte of both ways at 10 bits a byte, plus the download's fixed
// pauses: 500 ms after the erase, 100 ms after the release), then where each phase's time
// went.
#pragma once

#include <string>

constexpr int FlashDownload_Baud = 115200;

// `figure` names the figure's line, `build` the build that ran it, `goal` the ratio it
// aims at. False when the connect or the download failed.
bool FlashDownload_Run(int port, const char *figure, const char *build, double goal);
