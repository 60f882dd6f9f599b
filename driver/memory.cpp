#include "driver/memory.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/answer_watch.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/ice/ice.h"
#include "driver/shadow.h"

#include <algorithm>

namespace {

constexpr uint32_t ChunkSize = 256;
constexpr uint32_t FirstSfr = 0x80;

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

uint8_t readTarget(Route route, uint32_t a) {
    switch (route) {
    case Route::Sfr:
        return ICE_ReadSFR(static_cast<uint8_t>(a));
    case Route::Iram:
        return ICE_ReadIDATA(static_cast<uint8_t>(a));
    case Route::Xdata:
        return ICE_ReadXDATA(static_cast<uint16_t>(a));
    case Route::ShadowOnly:
        break;
    }
    return 0;
}

// Code and spaces the target lacks come from the shadow alone. Data bytes come from the
// shadow only while it holds what the target has; an answered read is kept there until the
// target runs again.
void readChunk(uint32_t a, uint8_t *buffer, uint32_t m) {
    const Route route = routeOf(a);
    if (route == Route::ShadowOnly) {
        if (!Shadow_Fetch(buffer, a, m))
            std::fill(buffer, buffer + m, 0);
        return;
    }
    for (uint32_t i = 0; i < m; ++i) {
        if (route != Route::Sfr && Shadow_FetchLoaded(&buffer[i], a + i))
            continue;
        const AnswerWatch watch;
        buffer[i] = readTarget(route, a + i);
        if (route != Route::Sfr && watch.AllAnswered())
            Shadow_Store(&buffer[i], a + i, 1);
    }
}

void writeTarget(Route route, uint32_t a, uint8_t value) {
    switch (route) {
    case Route::Sfr:
        ICE_WriteSFR(static_cast<uint8_t>(a), value);
        break;
    case Route::Iram:
        ICE_WriteIDATA(static_cast<uint8_t>(a), value);
        break;
    case Route::Xdata:
        ICE_WriteXDATA(static_cast<uint16_t>(a), value);
        break;
    case Route::ShadowOnly:
        break;
    }
}

// The shadow keeps a data byte only when the target took it: a lost write must not be
// shown back as if it had landed.
void writeChunk(uint32_t a, const uint8_t *buffer, uint32_t m) {
    const Route route = routeOf(a);
    for (uint32_t i = 0; i < m; ++i) {
        const AnswerWatch watch;
        writeTarget(route, a + i, buffer[i]);
        if (watch.AllAnswered())
            Shadow_Store(&buffer[i], a + i, 1);
        else
            Shadow_Forget(a + i, 1);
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
    // Any byte of these spaces may be where a register is read from: a bank, the monitor's
    // copies on the stack, or an SFR.
    const uint8_t tag = Addr_Tag(a);
    if (tag == Tag_Direct || tag == Tag_Idata)
        Driver.RegistersValid = 0;
    while (n > 0) {
        const uint32_t k = std::min(n, ChunkSize);
        const uint32_t m = chunkReach(a, k);
        // Only what reached the space: bytes past 0xFF would wrap onto its start.
        writeChunk(a, buffer, m);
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
