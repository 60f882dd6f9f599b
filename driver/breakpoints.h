// The host's breakpoints: marks in the attribute map, the limit of two enabled ones, and
// the emulator's hardware slots programmed around each go.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's record, in a list the host owns; the driver changes only the enabled bit and
// the count.
struct HostBreakpoint {
    HostBreakpoint *Next;
    uint32_t Reserved0;
    uint32_t Flags;   // bits 0-3 kind, bit 4 enabled
    uint32_t Address; // code-address form
    uint32_t Reserved1[6];
    uint32_t Count;  // 1 = stop at this hit; above 1 = hits still to pass
    uint32_t Count2; // 1 in the driver's own go-until record
    uint32_t Reserved2;
    const char *Command; // sent to the host at a hit, or null
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(HostBreakpoint, Flags) == 8);
static_assert(offsetof(HostBreakpoint, Address) == 12);
static_assert(offsetof(HostBreakpoint, Count) == 40);
static_assert(offsetof(HostBreakpoint, Count2) == 44);
static_assert(offsetof(HostBreakpoint, Command) == 52);
#endif

constexpr uint32_t Bp_KindMask = 0x0F;
constexpr uint32_t Bp_KindExec = 0;
constexpr uint32_t Bp_KindCond1 = 1;
constexpr uint32_t Bp_KindCond2 = 2;
constexpr uint32_t Bp_Enabled = 0x10;
constexpr int Bp_Limit = 2;

// AG_BreakFunc and AG_BpInfo codes.
constexpr uint32_t BreakFunc_Set = 1;
constexpr uint32_t BreakFunc_Clear = 2;
constexpr uint32_t BreakFunc_Change = 4;
constexpr uint32_t BreakFunc_Accept = 5;
constexpr uint32_t BpInfo_Marks = 1;
constexpr uint32_t BpInfo_DisableAll = 5;
constexpr uint32_t BpInfo_ClearAll = 6;
constexpr uint32_t BpInfo_Marks7 = 7;
constexpr uint32_t BpInfo_EnableAt = 8;
constexpr uint32_t BpInfo_DisableAt = 9;
constexpr uint32_t BpInfo_KillAt = 10;
constexpr uint32_t BpInfo_Admit = 11;
constexpr uint32_t BpInfo_NoPage = 0x80000000u;

// Answers of Bp_CheckHit.
constexpr int Hit_GoOn = 0;
constexpr int Hit_Stop = 1;
constexpr int Hit_None = 2;

// Programs (set 1) or clears (set 0) the record's slot; answers 1 whatever the probe says.
// An address set is remembered until a clear of it is confirmed; a clear waits for a link
// that refuses exchanges.
int Bp_Program(int set, HostBreakpoint *record);
// Arms every enabled execution breakpoint once per go, noting the record at the go-until
// address (or -1) in UntilBreakpoint; disarming clears every remembered address.
int Bp_ArmAll(int set, uint32_t untilAddress);
// Clears every remembered address, waiting for a link that refuses exchanges; true when
// none is left. Runs before each go, step and release, so that a clear that failed once
// cannot stop the program later.
bool Bp_ClearArmed();
// Connect clears every slot of the probe.
void Bp_ForgetArmed();
// 1 when an enabled execution breakpoint is set at the address.
int Bp_IsExecAt(uint32_t address);
// Counts and commands at a halt.
int Bp_CheckHit(uint32_t address);
