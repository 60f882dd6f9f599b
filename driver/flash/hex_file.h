// The build's HEX file in, the raw image file out, both named from the target's base name.
#pragma once

#include "driver/flash/flash_image.h"

// The HEX text buffer: a longer file is refused.
constexpr size_t HexFile_MaxLength = 102400;
// A base name longer than this (without its terminator) is refused.
constexpr size_t HexFile_MaxBaseName = 1024;

// Reads BASE.hex into the image and writes the image to BASE.bin (created, or emptied,
// before the text is examined, so that a refused file leaves it empty). True when loaded;
// false, with an error line and a message box, when not. A null base name means the host
// has not named its target yet.
bool LoadHexImage(const char *baseName, FlashImage &image);
