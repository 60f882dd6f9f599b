/*
 * Reads the flash back chunk by chunk from address 0 and stops at the first chunk that cannot be
 * read or does not match. checkChunk tells the user what happened and, if asked, starts the
 * fallback program; Flash_Verify only needs to know whether the chunk was the same.
 */
#include "driver/flash/flash_verifier.h"

#include "driver/flash/fallback_program.h"
#include "driver/flash/flash_alert.h"
#include "driver/flash/flash_pages.h"
#include "driver/host_output.h"
#include "driver/ice/ice.h"

#include <algorithm>
#include <cstring>

namespace {

enum class ChunkCheck { Same, Differs, Unread };

ChunkCheck checkChunk(FlashPages &pages, const FlashImage &image, uint32_t address,
                      OnMismatch onMismatch) {
    if (!pages.Select(address))
        return ChunkCheck::Unread;
    uint8_t read[Flash_ChunkSize];
    if (!ICE_ReadFlash8(static_cast<uint8_t>(address), read)) {
        Flash_Alert("Wait read 8 Byte timeout, pls check MCU and COM port status!");
        return ChunkCheck::Unread;
    }
    // The last chunk may reach past the image, and those extra bytes are not compared. With a Size
    // of 13, the chunk at 8 compares five bytes.
    const uint32_t count = std::min(Flash_ChunkSize, image.Size - address);
    if (std::memcmp(read, image.Bytes + address, count) == 0)
        return ChunkCheck::Same;
    // The chip must not keep running a program that differs from the one just written.
    if (onMismatch == OnMismatch::WriteFallback)
        WriteFallbackProgram();
    Flash_Alert("Verified Failure !!!");
    return ChunkCheck::Differs;
}

} // namespace

bool Flash_Verify(const FlashImage &image, FlashProgress &progress, OnMismatch onMismatch) {
    FlashPages pages;
    progress.Open("Verifying...");
    uint32_t address = 0;
    while (address < image.Size) {
        if (checkChunk(pages, image, address, onMismatch) != ChunkCheck::Same)
            return false;
        address += Flash_ChunkSize;
        // After a partial last chunk the address has passed Size: 16 against 13 would report 123
        // percent, so that step is skipped and the 100 below finishes the display.
        if (address <= image.Size)
            progress.Set(address * 100 / image.Size);
    }
    progress.Set(100);
    Host_Print("Flash Verify Done: %d bytes verified.\n", static_cast<int>(image.Size));
    return true;
}
