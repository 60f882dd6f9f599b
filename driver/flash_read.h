// The kit's own export beside the host interface: the code flash read back through the
// probe, for tools that save what a chip holds.
#pragma once

#include "driver/agdi.h"

#include <cstdint>

// QB_ReadFlash results.
constexpr uint32_t ReadFlash_Done = 0;
constexpr uint32_t ReadFlash_Refused = 1;    // no connection, the session ended or the target runs
constexpr uint32_t ReadFlash_OutOfRange = 2; // the range leaves the flash
constexpr uint32_t ReadFlash_Unanswered = 3; // the probe did not answer

extern "C" {
// Reads length bytes of code flash from address into buffer. Only ReadFlash_Done hands
// back bytes: after any other result the buffer holds nothing to trust.
AGDI_API uint32_t QB_ReadFlash(uint32_t address, uint8_t *buffer, uint32_t length);
}
