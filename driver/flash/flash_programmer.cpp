/*
 * Writes the image to the flash from address 0 upward. Each chunk passes through page selection,
 * the write and a wait for completion, in that order, and the first failure ends the pass with its
 * message already shown. The caller's FlashProgress is updated as the loop advances.
 */
#include "driver/flash/flash_programmer.h"

#include "driver/flash/flash_alert.h"
#include "driver/flash/flash_pages.h"
#include "driver/host_output.h"
#include "driver/ice/ice.h"

#include <cstring>

namespace {

// The host's window is served once every this many chunks.
constexpr uint32_t ChunksPerHostTurn = 512;

bool writeChunk(FlashPages &pages, uint32_t address, const uint8_t (&chunk)[Flash_ChunkSize]) {
    if (!pages.Select(address))
        return false;
    // Only the low address byte goes with the chunk, so the page must already be selected.
    if (!ICE_WriteFlash8(static_cast<uint8_t>(address), chunk)) {
        Flash_Alert("Wait Trans 8 Byte timeout, pls check MCU and COM port status!");
        return false;
    }
    if (!ICE_WaitDone()) {
        Flash_Alert(Alert_DoneTimeout);
        return false;
    }
    return true;
}

} // namespace

// A false return leaves the progress display open; FlashDownload closes it.
bool Flash_Program(const FlashImage &image, FlashProgress &progress) {
    progress.Open("Programing...");
    FlashPages pages;
    uint8_t chunk[Flash_ChunkSize];
    const uint32_t fullChunks = image.Size / Flash_ChunkSize;
    uint32_t address = 0;
    for (uint32_t index = 0; index < fullChunks; ++index) {
        std::memcpy(chunk, image.Bytes + address, Flash_ChunkSize);
        if (!writeChunk(pages, address, chunk))
            return false;
        address += Flash_ChunkSize;
        if (index % ChunksPerHostTurn == 0)
            progress.ServeHost();
        progress.Set(address * 100 / image.Size);
    }
    // The last partial chunk is filled up with 0xFF. With a Size of 13, address is 8 here: five
    // image bytes are copied and three stay 0xFF.
    if (address < image.Size) {
        std::memset(chunk, 0xFF, sizeof chunk);
        std::memcpy(chunk, image.Bytes + address, image.Size - address);
        if (!writeChunk(pages, address, chunk))
            return false;
    }
    progress.Set(100);
    Host_Print("Flash Write Done: %d bytes programmed.\n", static_cast<int>(image.Size));
    progress.Close();
    return true;
}
