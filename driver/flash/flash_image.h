// The image a download programs: one byte per code address, 0xFF where the file gives none.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t FlashImage_BufferSize = 0x5000;
constexpr uint32_t Flash_Size = 0x2000;
constexpr uint32_t Flash_ChunkSize = 8;
constexpr uint32_t Flash_PageSize = 0x100; // the page register holds the high address byte

struct FlashImage {
    uint8_t Bytes[FlashImage_BufferSize];
    uint32_t Size; // programming and verification cover addresses 0 up to this
};
