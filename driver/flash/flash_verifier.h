// Reads the flash back and compares it with the image.
#pragma once

#include "driver/flash/flash_image.h"
#include "driver/flash/flash_progress.h"

// True when the flash holds the image; false after telling the user why. A flash that
// differs is replaced by the fallback program.
bool Flash_Verify(const FlashImage &image, FlashProgress &progress);
