// Records that cross to the debugger host, and the host's numbers for its callbacks and
// window messages. The host reads these layouts as a 32-bit program; 64-bit builds keep
// the field order only.
#pragma once

#include <cstddef>
#include <cstdint>

// Host callback codes.
constexpr uint32_t HostCallback_Progress = 2;     // ProgressRecord*
constexpr uint32_t HostCallback_RegisterView = 3; // register window description
constexpr uint32_t HostCallback_Command = 4;      // command text for the host to execute

// First word of the host window message, the second word being its data.
constexpr uintptr_t HostMessage_Serial = 3;         // five 32-bit words
constexpr uintptr_t HostMessage_SessionEnded = 5;   // nothing
constexpr uintptr_t HostMessage_DownloadOutput = 6; // text
constexpr uintptr_t HostMessage_Output = 12;        // text

using HostCallbackFn = void (*)(uint32_t code, void *data);

// The host's target record: only these offsets are known to the driver.
constexpr size_t TargetRecord_OptionText = 1300;
constexpr size_t TargetRecord_ImageBaseName = 2588;

struct ModelessDlgDesc;
struct HostMenuEntry;
using HostMenuHandler = void (*)(HostMenuEntry *entry);

constexpr int32_t HostMenu_Entry = 1;
constexpr int32_t HostMenu_End = -1;

struct HostMenuEntry {
    int32_t Kind;
    const char *Text;
    HostMenuHandler Handler;
    uint32_t Reserved[2];
    ModelessDlgDesc *Dialog;
};

// Describes a modeless dialog to the menu: open while Window is set.
struct ModelessDlgDesc {
    uint32_t Reserved0;
    void *Window;
    uint32_t Reserved1;
    int32_t Left, Top, Right, Bottom; // saved screen rectangle, -1 until first closed
    void (*Update)();
    void (*Close)(ModelessDlgDesc *descriptor);
};

constexpr uint32_t ProgressKind_Open = 1;
constexpr uint32_t ProgressKind_Close = 2;
constexpr uint32_t ProgressKind_Set = 3;

struct ProgressRecord {
    uint32_t Kind;
    uint32_t Position; // 0-100
    uint32_t Low;
    uint32_t High;
    const char *Label;
};

// What DllUv3Cap receives: the driver knows only where the option text pointer sits.
struct HostCapRecord {
    uint8_t Reserved[20];
    char *OptionText;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(HostMenuEntry) == 24);
static_assert(offsetof(HostMenuEntry, Text) == 4);
static_assert(offsetof(HostMenuEntry, Handler) == 8);
static_assert(offsetof(HostMenuEntry, Reserved) == 12);
static_assert(offsetof(HostMenuEntry, Dialog) == 20);
static_assert(sizeof(ModelessDlgDesc) == 36);
static_assert(offsetof(ModelessDlgDesc, Window) == 4);
static_assert(offsetof(ModelessDlgDesc, Left) == 12);
static_assert(offsetof(ModelessDlgDesc, Update) == 28);
static_assert(offsetof(ModelessDlgDesc, Close) == 32);
static_assert(sizeof(ProgressRecord) == 20);
static_assert(offsetof(ProgressRecord, Label) == 16);
static_assert(offsetof(HostCapRecord, OptionText) == 20);
#endif
