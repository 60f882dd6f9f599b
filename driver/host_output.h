// The driver's output window text and progress bar, carried to the host.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t HostPrint_BufferSize = 2048; // longer text is cut

// Formats the text and sends it to the host window: as download output while
// DownloadOutputFlag is set, else as ordinary output. Nothing without a host window.
void Host_Print(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Sends a command text to the host (callback code 4).
void Host_Command(const char *text);

void Progress_Open(const char *label);
void Progress_Set(uint32_t percent); // above 100 shows 100
void Progress_Close();
