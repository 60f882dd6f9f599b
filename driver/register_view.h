// The host's register window: a description of 23 items handed over at connect, and the
// two callbacks through which the host formats and changes them.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct RegViewItem;
using RegViewFormatFn = uint32_t (*)(RegViewItem *item, uint32_t code);
using RegViewWriteFn = uint32_t (*)(RegViewItem *item, const void *value);

struct RegViewGroup {
    uint8_t Zero;
    uint8_t One;
    const char *Name;
};

struct RegViewItem {
    uint8_t One;
    uint8_t Group;
    uint8_t Zero;
    uint16_t Id;
    char Name[16];
    uint8_t IsPC;
    uint8_t NotLast;
    uint8_t Changed; // the value differs from the one shown before
    uint8_t Redraw;  // the host is to repaint the item
    char Text[32];
    uint32_t Shown; // value last shown
    uint32_t Cleared;
};

struct RegViewHeader {
    uint32_t GroupCount;
    uint32_t ItemCount;
    RegViewGroup *Groups;
    RegViewItem *Items;
    RegViewFormatFn Format;
    RegViewWriteFn Write;
};

#pragma pack(pop)

constexpr uint32_t RegView_Refresh = 0x80000000u;
constexpr uint32_t RegView_Nothing = 0x40000000u;
constexpr uint16_t RegViewId_PC = 0x14;
constexpr uint16_t RegViewId_LinearPC = 0x15;

extern RegViewHeader RegView;

// Hands the host the window's description (callback 3).
void RegView_Register();
// Code 0x80000000 refreshes the view from the target; other codes format the item.
uint32_t RegView_Format(RegViewItem *item, uint32_t code);
// Changes the register of the item and writes all registers; 1 done, 0 refused.
uint32_t RegView_Write(RegViewItem *item, const void *value);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RegViewGroup) == 6);
static_assert(offsetof(RegViewGroup, Name) == 2);
static_assert(sizeof(RegViewItem) == 65);
static_assert(offsetof(RegViewItem, Id) == 3);
static_assert(offsetof(RegViewItem, Name) == 5);
static_assert(offsetof(RegViewItem, IsPC) == 21);
static_assert(offsetof(RegViewItem, NotLast) == 22);
static_assert(offsetof(RegViewItem, Changed) == 23);
static_assert(offsetof(RegViewItem, Redraw) == 24);
static_assert(offsetof(RegViewItem, Text) == 25);
static_assert(offsetof(RegViewItem, Shown) == 57);
static_assert(offsetof(RegViewItem, Cleared) == 61);
static_assert(sizeof(RegViewHeader) == 24);
#endif
