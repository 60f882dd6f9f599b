// How much qbhost says beside the results of its commands and their errors.
#pragma once

enum class OutputLevel {
    Quiet,   // results and errors alone
    Normal,  // also the session's course: connecting, its end, the progress bar
    Verbose, // also the driver's internal lines, such as the commands it sends the host
};

void OutputLevel_Set(OutputLevel level);
// True when lines of that level are printed.
bool OutputLevel_Shows(OutputLevel level);
