// Reads the flash back and compares it with the image.
#pragma once

#include "driver/flash/flash_image.h"
#include "driver/flash/flash_progress.h"

enum class OnMismatch { KeepFlash, WriteFallback };

// True when the flash holds the image; false after telling the user why. A flash that
// differs is replaced by the fallback program only when asked: after this download
// programmed it. A check alone never changes the chip.
bool Flash_Verify(const FlashImage &image, FlashProgress &progress, OnMismatch onMismatch);
