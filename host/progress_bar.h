// The driver's download progress as a bar on standard error, when that is a terminal; build
// servers and pipes get the driver's result lines alone.
#pragma once

#include "driver/host_records.h"

#include <cstdio>
#include <functional>
#include <string>

// The .bin the driver writes beside the HEX file holds the image, so its size turns the
// percentage into bytes.
void ProgressBar_SetImageFile(const std::string &binFile);
void ProgressBar_Show(const ProgressRecord &progress);
// Ends the bar's line, so that a line printed now stands on its own; the next step of the
// bar starts a new one.
void ProgressBar_EndLine();
// Also hands every record to observer (the debug adapter's progress events); empty: none.
void ProgressBar_Observe(std::function<void(const ProgressRecord &)> observer);
// Where the bar is drawn (tests); null, the default, is standard error when a terminal.
void ProgressBar_UseStream(FILE *stream);
