// The host's reads and writes of target memory, by address tag.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's records for AG_MemAcc and AG_MemAtt.
struct MemAddrRecord {
    uint32_t Address;
    uint32_t Cleared; // set to 0 after a transfer
};

struct MemAttRecord {
    union {
        uint32_t Address;   // in
        uint16_t *AttrWord; // out, for code 2
    };
    uint32_t Cleared; // set to 0 after code 1
    uint32_t Length;  // for code 1
};

// Chunks of at most 256 bytes, each served by the tag of its first address.
void Mem_Read(uint32_t a, uint8_t *buffer, uint32_t n);
void Mem_Write(uint32_t a, const uint8_t *buffer, uint32_t n);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(MemAddrRecord) == 8);
static_assert(sizeof(MemAttRecord) == 12);
static_assert(offsetof(MemAttRecord, Cleared) == 4);
static_assert(offsetof(MemAttRecord, Length) == 8);
#endif
