/*
 * Checks a requested flash range, then reads it from the probe chunk by chunk and copies out just
 * the bytes asked for. The range is judged before the connection, so a bad range is reported even
 * with no link open. The probe work runs inside Export_Run, which is handed the refusal as already
 * decided.
 */
#include "driver/flash_read.h"

#include "driver/export_guard.h"
#include "driver/flash/flash_image.h"
#include "driver/ice/ice.h"

#include <algorithm>
#include <cstring>

namespace {

// The probe reads the flash in aligned chunks within the page last selected.
bool readRange(uint32_t address, uint8_t *buffer, uint32_t length) {
    const uint32_t end = address + length;
    // Higher than any page index in the flash, so the first chunk always selects its page.
    uint32_t selectedPage = Flash_Size; // no page yet
    for (uint32_t chunk = address & ~(Flash_ChunkSize - 1); chunk < end; chunk += Flash_ChunkSize) {
        const uint32_t page = chunk / Flash_PageSize;
        if (page != selectedPage) {
            if (!ICE_SetFlashPage(static_cast<uint8_t>(page)))
                return false;
            selectedPage = page;
        }
        uint8_t bytes[Flash_ChunkSize];
        if (!ICE_ReadFlash8(static_cast<uint8_t>(chunk), bytes))
            return false;
        // Trims the first and last chunk to the range: with 8-byte chunks, address 5 and length 6
        // copy bytes 5-7 of chunk 0, then bytes 0-2 of chunk 8 to buffer + 3.
        const uint32_t from = std::max(chunk, address);
        const uint32_t to = std::min(chunk + Flash_ChunkSize, end);
        std::memcpy(buffer + (from - address), bytes + (from - chunk), to - from);
    }
    return true;
}

} // namespace

uint32_t QB_ReadFlash(uint32_t address, uint8_t *buffer, uint32_t length) {
    // Subtracting avoids the wrap that address + length could suffer, and the first test keeps the
    // subtraction from going below zero.
    if (address > Flash_Size || length > Flash_Size - address)
        return ReadFlash_OutOfRange;
    const bool refused = !LinkOpen || Export_Refuses(Feature_MemoryWhileRunning);
    return Export_Run(refused, ReadFlash_Refused, [&] {
        return readRange(address, buffer, length) ? ReadFlash_Done : ReadFlash_Unanswered;
    });
}
