// Programs the image, which fits the flash, into the erased flash, 8 bytes at a time.
#pragma once

#include "driver/flash/flash_image.h"
#include "driver/flash/flash_progress.h"

// True when every chunk was written and completed; false after telling the user why.
bool Flash_Program(const FlashImage &image, FlashProgress &progress);
