#include "driver/memory.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/ice/ice.h"
#include "driver/shadow.h"

#include <algorithm>

namespace {

constexpr uint32_t ChunkSize = 256;
constexpr uint32_t FirstSfr = 0x80;
constexpr uint32_t RegisterBanksEnd = 0x20;

enum class Route { Sfr, Iram, Xdata, ShadowOnly };

Route routeOf(uint32_t a) {
    switch (Addr_Tag(a)) {
    case Tag_Direct:
        return (a & 0xFF) >= FirstSfr ? Route::Sfr : Route::Iram;
    case Tag_Idata:
        return Route::Iram;
    case Tag_Xdata:
    case Tag_XdataByte:
        return Route::Xdata;
    default:
        return Route::ShadowOnly;
    }
}

// Bytes of the chunk that the space holds: an 8-bit space ends at offset 0xFF.
uint32_t chunkReach(uint32_t a, uint32_t k) {
    const Route route = routeOf(a);
    if (route == Route::Sfr || route == Route::Iram)
        return std::min(k, ChunkSize - (a & 0xFF));
    return k;
}

void readChunk(uint32_t a, uint8_t *buffer, uint32_t m) {
    const Route route = routeOf(a);
    if (route != Route::Sfr && Shadow_Fetch(buffer, a, m))
        return;
    for (uint32_t i = 0; i < m; ++i) {
        switch (route) {
        case Route::Sfr:
            buffer[i] = ICE_ReadSFR(static_cast<uint8_t>(a + i));
            break;
        case Route::Iram:
            buffer[i] = ICE_ReadIDATA(static_cast<uint8_t>(a + i));
            break;
        case Route::Xdata:
            buffer[i] = ICE_ReadXDATA(static_cast<uint16_t>(a + i));
            break;
        case Route::ShadowOnly:
            buffer[i] = 0;
            break;
        }
    }
}

void writeChunk(uint32_t a, const uint8_t *buffer, uint32_t m) {
    for (uint32_t i = 0; i < m; ++i) {
        switch (routeOf(a)) {
        case Route::Sfr:
            ICE_WriteSFR(static_cast<uint8_t>(a + i), buffer[i]);
            break;
        case Route::Iram:
            ICE_WriteIDATA(static_cast<uint8_t>(a + i), buffer[i]);
            break;
        case Route::Xdata:
            ICE_WriteXDATA(static_cast<uint16_t>(a + i), buffer[i]);
            break;
        case Route::ShadowOnly:
            break;
        }
    }
}

} // namespace

void Mem_Read(uint32_t a, uint8_t *buffer, uint32_t n) {
    while (n > 0) {
        const uint32_t k = std::min(n, ChunkSize);
        readChunk(a, buffer, chunkReach(a, k));
        a += k;
        buffer += k;
        n -= k;
    }
}

void Mem_Write(uint32_t a, const uint8_t *buffer, uint32_t n) {
    const uint8_t tag = Addr_Tag(a);
    if ((tag == Tag_Direct || tag == Tag_Idata) && (a & 0xFF) < RegisterBanksEnd)
        Driver.RegistersValid = 0;
    while (n > 0) {
        const uint32_t k = std::min(n, ChunkSize);
        const uint32_t m = chunkReach(a, k);
        writeChunk(a, buffer, m);
        // Only what reached the space: bytes past 0xFF would wrap onto its start.
        Shadow_Store(buffer, a, m);
        a += k;
        buffer += k;
        n -= k;
    }
}

uint32_t AG_MemAcc(uint32_t code, uint8_t *buffer, MemAddrRecord *record, uint32_t length) {
    return Export_Run(Export_Refuses(Feature_MemoryWhileRunning), 1u, [&]() -> uint32_t {
        if (!Driver.HostWindow)
            return 0;
        const uint32_t a = record->Address;
        switch (code & 0xFFFF) {
        case MemAcc_Read:
            Mem_Read(a, buffer, length);
            break;
        case MemAcc_Write:
            Mem_Write(a, buffer, length);
            break;
        case MemAcc_WriteCode:
            Mem_Write(a | Addr_CodeForm, buffer, length);
            break;
        case MemAcc_ReadCode:
            Mem_Read(a | Addr_CodeForm, buffer, length);
            break;
        default:
            return 3;
        }
        record->Cleared = 0;
        return 0;
    });
}

uint32_t AG_MemAtt(uint32_t code, uint32_t attribute, MemAttRecord *record) {
    return Export_Run(Export_Refuses(Feature_MemoryWhileRunning), 1u, [&]() -> uint32_t {
        if (code == MemAtt_SetRange) {
            const uint16_t value = static_cast<uint16_t>(attribute) == 0
                                       ? Attr_Access
                                       : static_cast<uint16_t>(attribute);
            Shadow_SetAttr(record->Address, record->Length, value);
            record->Cleared = 0;
        } else if (code == MemAtt_Pointer) {
            record->AttrWord = Shadow_AttrPtr(record->Address);
        }
        return 0;
    });
}
