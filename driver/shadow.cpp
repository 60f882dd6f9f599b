/*
 * Maps a tagged 32-bit target address to a page of Driver.PageTable and an entry inside it, where
 * a data byte and an attribute word are kept side by side. Of the functions here only
 * Shadow_SetAttr makes pages; stores and fetches work on pages that already exist. Shadow_Store
 * sets the loaded bit, the forget functions clear it, and Shadow_FetchLoaded relies on it.
 */
#include "driver/shadow.h"

#include "driver/address.h"
#include "driver/driver_state.h"

#include <new>

namespace {

constexpr int Page_XdataFirst = 0x100;
constexpr int Page_Sfr = 0x200;
constexpr int Page_Iram = 0x201;
constexpr uint16_t Attr_Kept = 0xA007;

// External data by an 8-bit offset still reaches the probe with 16 bits, so its bytes are
// kept at that offset too.
bool isByteSpace(uint8_t tag) { return tag == Tag_Direct || tag == Tag_Idata; }

uint16_t *attrAt(uint32_t a) {
    ShadowPage *page = Shadow_Page(a, false);
    return page ? &page->Attr[Shadow_EntryIndex(a)] : nullptr;
}

} // namespace

int Shadow_PageIndex(uint32_t a) {
    switch (Addr_Tag(a)) {
    case Tag_Xdata:
    case Tag_XdataByte:
        return Page_XdataFirst + Addr_Bank(a);
    case Tag_Direct:
        // Direct addresses below 0x80 share the page of Tag_Idata, so direct 0x30 and idata 0x30
        // are one entry; from 0x80 up the two part, direct going to the SFR page.
        return (a & 0xFF) >= 0x80 ? Page_Sfr : Page_Iram;
    case Tag_Idata:
        return Page_Iram;
    default:
        return Addr_Bank(a);
    }
}

uint32_t Shadow_EntryIndex(uint32_t a) { return isByteSpace(Addr_Tag(a)) ? a & 0xFF : a & 0xFFFF; }

ShadowPage *Shadow_Page(uint32_t a, bool create) {
    ShadowPage &page = Driver.PageTable[Shadow_PageIndex(a)];
    if (page.Data == nullptr && create) {
        // Both arrays start zeroed, so no byte of a new page counts as loaded.
        page.Data = new (std::nothrow) uint8_t[ShadowPage_Entries]();
        page.Attr = new (std::nothrow) uint16_t[ShadowPage_Entries]();
        // A page has both arrays or neither: callers test Data alone and then use Attr. The
        // emptied slot lets a later call try again.
        if (page.Data == nullptr || page.Attr == nullptr) {
            delete[] page.Data;
            delete[] page.Attr;
            page = {};
        }
    }
    return page.Data ? &page : nullptr;
}

void Shadow_Store(const uint8_t *source, uint32_t a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // The page is looked up for each byte because a range can cross pages: direct 0x7F is
        // internal RAM, 0x80 an SFR.
        if (ShadowPage *page = Shadow_Page(a + i, false)) {
            const uint32_t index = Shadow_EntryIndex(a + i);
            page->Data[index] = source[i];
            page->Attr[index] |= Attr_Loaded;
        }
    }
}

// Ignores the loaded bit, so a byte never stored reads as zero. When it fails midway, the bytes
// before the absent page have already been copied.
bool Shadow_Fetch(uint8_t *destination, uint32_t a, uint32_t n) {
    if (Addr_Tag(a) == Tag_Direct && (a & 0xFF) >= 0x80)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const ShadowPage *page = Shadow_Page(a + i, false);
        if (page == nullptr)
            return false;
        destination[i] = page->Data[Shadow_EntryIndex(a + i)];
    }
    return true;
}

bool Shadow_FetchLoaded(uint8_t *destination, uint32_t a) {
    const ShadowPage *page = Shadow_Page(a, false);
    if (page == nullptr)
        return false;
    const uint32_t index = Shadow_EntryIndex(a);
    if ((page->Attr[index] & Attr_Loaded) == 0)
        return false;
    *destination = page->Data[index];
    return true;
}

void Shadow_ForgetData() {
    // The data pages have adjacent indexes, 0x100 to 0x201; code pages lie below and keep their
    // loaded bits.
    for (int index = Page_XdataFirst; index <= Page_Iram; ++index) {
        ShadowPage &page = Driver.PageTable[index];
        if (page.Attr == nullptr)
            continue;
        for (size_t i = 0; i < ShadowPage_Entries; ++i)
            page.Attr[i] &= static_cast<uint16_t>(~Attr_Loaded);
    }
}

void Shadow_Forget(uint32_t a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (uint16_t *attr = attrAt(a + i))
            *attr &= static_cast<uint16_t>(~Attr_Loaded);
}

void Shadow_SetAttr(uint32_t a, uint32_t n, uint16_t attribute) {
    if (n == 0)
        return;
    ShadowPage *page = Shadow_Page(a, true);
    if (page == nullptr)
        return;
    const uint32_t first = Shadow_EntryIndex(a);
    // Summed in 64 bits, as 32 could wrap: 0x8000 plus 0xFFFFFFFF gives 0x100007FFF, which is then
    // cut to the page's 65540 entries.
    const uint64_t end = first + static_cast<uint64_t>(n);
    const uint32_t last =
        end < ShadowPage_Entries ? static_cast<uint32_t>(end) : ShadowPage_Entries;
    // The new value is ORed onto the kept bits, so setting 3 over 7 leaves 7, while a breakpoint
    // mark missing from the new value is dropped.
    for (uint32_t i = first; i < last; ++i)
        page->Attr[i] = static_cast<uint16_t>((page->Attr[i] & Attr_Kept) | attribute);
}

uint16_t *Shadow_AttrPtr(uint32_t a) {
    ShadowPage *page = Shadow_Page(a, false);
    return page ? &page->Attr[a & 0xFFFF] : nullptr;
}

void Shadow_FreeAll() {
    for (ShadowPage &page : Driver.PageTable) {
        delete[] page.Data;
        delete[] page.Attr;
        // Cleared slots make a second call harmless and let pages be made anew; pointers handed
        // out earlier are dead from here on.
        page = {};
    }
}

void Shadow_BuildConnectMap() {
    Shadow_SetAttr(Addr_Make(Tag_Code, 0), 0x10000, 7);
    for (uint32_t bank = 0x80; bank <= 0x9F; ++bank)
        Shadow_SetAttr(Addr_Make(Tag_Code, bank << 16 | 0x8000), 0x8000, 3);
}
