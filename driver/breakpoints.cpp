/*
 * Keeps breakpoints in step across the host's record list, the marks in the attribute map and the
 * emulator's slots. The two exports change marks and, where a breakpoint is refused or killed, the
 * records' enabled bits; they never touch a slot. Slots are programmed by Bp_ArmAll when a go
 * starts and cleared when it ends, with armedAddresses remembering what may still be set in the
 * probe. While a conditional breakpoint is enabled no slot is armed, and the go steps and asks
 * Bp_CheckHit about each address instead.
 */
#include "driver/breakpoints.h"

#include "driver/address.h"
#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/host_output.h"
#include "driver/ice/ice.h"
#include "driver/link_patience.h"
#include "driver/shadow.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Linear addresses of the slots that arming tried to set, whether or not the probe
// answered, until a clear is confirmed. Not the host's records: the host may delete or free
// them while the target runs.
std::vector<uint32_t> armedAddresses;

// Null until the host has bound its list, which makes every walk below find nothing.
HostBreakpoint *firstRecord() { return Driver.HostBreakList ? *Driver.HostBreakList : nullptr; }

uint32_t kindOf(const HostBreakpoint *bp) { return bp->Flags & Bp_KindMask; }
bool isEnabled(const HostBreakpoint *bp) { return (bp->Flags & Bp_Enabled) != 0; }
bool isEnabledExec(const HostBreakpoint *bp) { return isEnabled(bp) && kindOf(bp) == Bp_KindExec; }

// The enabled and disabled marks exclude each other, so setting one takes the other away; neither
// set means no breakpoint is marked.
void markEnabled(uint16_t *p) {
    *p = static_cast<uint16_t>((*p & ~Attr_BpDisabled) | Attr_BpEnabled);
}
void markDisabled(uint16_t *p) {
    *p = static_cast<uint16_t>((*p & ~Attr_BpEnabled) | Attr_BpDisabled);
}
void unmark(uint16_t *p) { *p = static_cast<uint16_t>(*p & ~Attr_BpMarks); }

// Goes on past the first match, since the list may hold several records for one address.
void disableRecordsAt(uint32_t address) {
    for (HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next)
        if (bp->Address == address)
            bp->Flags &= ~Bp_Enabled;
}

void showLimitMessage() {
    char text[64];
    std::snprintf(text, sizeof text, "The Break Point should less than %d points", Bp_Limit);
    platform::Ui_MessageBox("QB73K302", text, platform::MsgBox_IconError | platform::MsgBox_Ok);
}

// Walks the list in order and stops at the first enabled record beyond the limit.
bool withinLimit(bool countAll, uint32_t address) {
    int count = 0;
    for (const HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next) {
        if (!isEnabled(bp) || (!countAll && bp->Address == address))
            continue;
        // Conditional records count like execution ones. With countAll set, two enabled records
        // pass, and a third brings count to 3 and ends the walk.
        if (++count > Bp_Limit)
            return false;
    }
    return true;
}

// Codes 5 and 6: every record of the walk is counted, its mark changed where it has one.
uint32_t changeAllMarks(uint32_t code) {
    uint32_t count = 0;
    for (HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next) {
        // Disabling passes over records that are already disabled, while clearing takes them too.
        // Neither changes the record's own enabled bit.
        if (kindOf(bp) != Bp_KindExec || (code == BpInfo_DisableAll && !isEnabled(bp)))
            continue;
        ++count;
        uint16_t *p = Shadow_AttrPtr(bp->Address);
        if (p == nullptr)
            continue;
        if (code == BpInfo_ClearAll)
            unmark(p);
        else if (*p & Attr_BpEnabled)
            markDisabled(p);
    }
    return count;
}

uint32_t bpInfoAt(uint32_t code, uint32_t address, uint16_t *p) {
    switch (code) {
    case BpInfo_Marks:
    case BpInfo_Marks7:
        return *p & (Attr_BpMarks | Attr_HostBit);
    case BpInfo_EnableAt:
        if (withinLimit(false, address)) {
            // Only a mark that is there but disabled is switched on; an address without a mark
            // stays unmarked.
            if (*p & Attr_BpDisabled)
                markEnabled(p);
        } else {
            showLimitMessage();
            markDisabled(p);
            disableRecordsAt(address);
        }
        return 0;
    case BpInfo_DisableAt:
        if (*p & Attr_BpEnabled)
            markDisabled(p);
        return 0;
    case BpInfo_KillAt:
        // The records belong to the host and cannot be unlinked here, so they are disabled to keep
        // a later go from arming them.
        disableRecordsAt(address);
        unmark(p);
        return 0;
    case BpInfo_Admit:
        // Enabled records at this address count too, unlike for BpInfo_EnableAt. A refusal here
        // removes the mark altogether, where that code leaves a disabled one.
        if (withinLimit(true, address)) {
            markEnabled(p);
        } else {
            showLimitMessage();
            unmark(p);
            disableRecordsAt(address);
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace

HostBreakpoint *AG_BreakFunc(uint32_t code, uint32_t /*ignored*/, uint32_t *address,
                             HostBreakpoint *record) {
    return Export_Run(Driver.SessionEnded != 0, static_cast<HostBreakpoint *>(nullptr),
                      [&]() -> HostBreakpoint * {
                          // Answered before address is read, so this code needs only a record.
                          if (code == BreakFunc_Accept)
                              return kindOf(record) == Bp_KindCond2 ? nullptr : record;
                          uint16_t *p = Shadow_AttrPtr(*address);
                          if (p == nullptr)
                              return nullptr;
                          if (code == BreakFunc_Set || code == BreakFunc_Change) {
                              if (isEnabled(record))
                                  markEnabled(p);
                              else
                                  markDisabled(p);
                          } else if (code == BreakFunc_Clear) {
                              unmark(p);
                          }
                          return record;
                      });
}

uint32_t AG_BpInfo(uint32_t code, uint32_t *address) {
    return Export_Run(Driver.SessionEnded != 0, 0u, [&]() -> uint32_t {
        // These two codes work on the whole list and are handled before address is dereferenced.
        if (code == BpInfo_DisableAll || code == BpInfo_ClearAll)
            return changeAllMarks(code);
        uint16_t *p = Shadow_AttrPtr(*address);
        // The marks fit in 16 bits, so this answer with bit 31 set cannot be mistaken for them.
        if (p == nullptr)
            return BpInfo_NoPage;
        return bpInfoAt(code, *address, p);
    });
}

int Bp_Program(int set, HostBreakpoint *record) {
    const uint32_t linear = Addr_ToLinear(record->Address);
    if (set) {
        // Remembered before the probe is asked, because a lost answer may still leave the slot
        // set. Records that share an address share one entry.
        if (std::find(armedAddresses.begin(), armedAddresses.end(), linear) == armedAddresses.end())
            armedAddresses.push_back(linear);
        // A breakpoint the link refused to arm would let the go run past it for ever.
        if (!Link_Patiently([linear] { return ICE_SetBP(linear); }))
            Host_Print("*** Error: the breakpoint at C:0x%04X could not be set\n",
                       static_cast<unsigned>(linear & 0xFFFF));
    } else if (Link_Patiently([linear] { return ICE_ClearBPConfirmed(linear); })) {
        // Dropped only on a confirmed clear; otherwise the entry stays for Bp_ClearArmed to try
        // again.
        std::erase(armedAddresses, linear);
    }
    return 1;
}

bool Bp_ClearArmed() {
    if (armedAddresses.empty())
        return true;
    Link_Patiently([] {
        // Each attempt drops the addresses confirmed so far, so a repeat asks only for the rest:
        // with three armed and two confirmed, the next attempt sends one clear.
        std::erase_if(armedAddresses, [](uint32_t linear) { return ICE_ClearBPConfirmed(linear); });
        return armedAddresses.empty();
    });
    return armedAddresses.empty();
}

void Bp_ForgetArmed() { armedAddresses.clear(); }

int Bp_ArmAll(int set, uint32_t untilAddress) {
    Driver.CondBpCount1 = 0;
    Driver.CondBpCount2 = 0;
    // Counted before the depth check, so that a call that returns early still leaves the counts
    // current for the go, which chooses by them between stepping and real time.
    for (const HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next) {
        if (!isEnabled(bp))
            continue;
        if (kindOf(bp) == Bp_KindCond1)
            ++Driver.CondBpCount1;
        else if (kindOf(bp) == Bp_KindCond2)
            ++Driver.CondBpCount2;
    }
    const uint32_t depth = set ? 1 : 0;
    // A second arm or disarm in a row changes no slot.
    if (Driver.ArmDepth == depth)
        return 1;
    Driver.ArmDepth = depth;
    // What was armed is cleared whatever the list says now: a breakpoint deleted, disabled
    // or joined by a conditional one during the run still holds its slot.
    if (!set) {
        Bp_ClearArmed();
        return 1;
    }
    // The depth is already 1 although nothing was armed, so the disarm at the end of the go still
    // runs and sets it back to 0.
    if (Driver.CondBpCount1 != 0 || Driver.CondBpCount2 != 0)
        return 1;
    for (HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next) {
        if (!isEnabledExec(bp))
            continue;
        // Noted so that the go does not program a slot of its own for an address that this record
        // already covers.
        if (bp->Address == untilAddress)
            Driver.UntilBreakpoint = bp;
        Bp_Program(1, bp);
    }
    return 1;
}

int Bp_IsExecAt(uint32_t address) {
    for (const HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next)
        if (isEnabledExec(bp) && bp->Address == address)
            return 1;
    return 0;
}

int Bp_CheckHit(uint32_t address) {
    for (HostBreakpoint *bp = firstRecord(); bp; bp = bp->Next) {
        if (!isEnabledExec(bp) || bp->Address != address)
            continue;
        // With Count 3, two hits lower it to 1 and run on, and the third stops or sends the
        // command. It then stays at 1, so every later hit acts as well.
        if (bp->Count == 1) {
            if (bp->Command == nullptr)
                return Hit_Stop;
            Host_Command(bp->Command);
            return Hit_GoOn;
        }
        --bp->Count;
        return Hit_GoOn;
    }
    // No enabled execution breakpoint is here. The real-time run stops on this answer, as the halt
    // came from a slot; the stepping go carries on.
    return Hit_None;
}
