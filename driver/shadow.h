// The driver's shadow of target memory: what the host wrote to code space, and one 16-bit
// attribute word per byte that the host reads and changes through pointers handed out.
// Pages are made on demand and all released at the end of the session.
#pragma once

#include <cstddef>
#include <cstdint>

// Attribute word bits.
constexpr uint16_t Attr_Access = 0x0007; // given by the host
constexpr uint16_t Attr_BpEnabled = 0x0008;
constexpr uint16_t Attr_HostBit = 0x0010;
constexpr uint16_t Attr_BpDisabled = 0x0040;
constexpr uint16_t Attr_Loaded = 0x8000; // the data byte holds what the driver wrote
constexpr uint16_t Attr_BpMarks = Attr_BpEnabled | Attr_BpDisabled;

constexpr int PageTable_Size = 520;
constexpr size_t ShadowPage_Entries = 65540;

struct ShadowPage {
    uint8_t *Data;
    uint16_t *Attr;
};

// Page 0x00-0xFF code by bank byte, 0x100-0x1FF external data, 0x200 SFRs, 0x201
// internal RAM.
int Shadow_PageIndex(uint32_t a);
// Index of the address inside its page.
uint32_t Shadow_EntryIndex(uint32_t a);
// The page of the address, made when absent; null when it cannot be made.
ShadowPage *Shadow_Page(uint32_t a, bool create);

// Copies into existing pages and marks the bytes loaded; bytes of absent pages are dropped.
void Shadow_Store(const uint8_t *source, uint32_t a, uint32_t n);
// False at once for SFRs, and at the first byte whose page is absent.
bool Shadow_Fetch(uint8_t *destination, uint32_t a, uint32_t n);
// One byte, only when its page exists and it is loaded: a data byte that was not written or
// read since the target last ran must come from the target.
bool Shadow_FetchLoaded(uint8_t *destination, uint32_t a);
// Clears the loaded bit of each byte whose page exists.
void Shadow_Forget(uint32_t a, uint32_t n);
// Clears the loaded bit of every data byte (external data, SFRs, internal RAM): what the
// target ran may have changed any of them.
void Shadow_ForgetData();
// Sets n attribute words from a on, within the first address's page (made when absent);
// keeps the access bits, bit 13 and the loaded bit.
void Shadow_SetAttr(uint32_t a, uint32_t n, uint16_t attribute);
// The attribute word of the address, or null when its page is absent.
uint16_t *Shadow_AttrPtr(uint32_t a);
void Shadow_FreeAll();
// Code pages at connect: the unbanked 64 KB with attribute 7, banks 0-31 with 3 above 0x8000.
void Shadow_BuildConnectMap();
