// The driver's download progress as a bar on standard error, when that is a terminal; build
// servers and pipes get the driver's result lines alone.
#pragma once

#include "driver/host_records.h"

#include <string>

// The .bin the driver writes beside the HEX file holds the image, so its size turns the
// percentage into bytes.
void ProgressBar_SetImageFile(const std::string &binFile);
void ProgressBar_Show(const ProgressRecord &progress);

// True when the stream's file is a terminal.
bool Terminal_Is(FILE *stream);
