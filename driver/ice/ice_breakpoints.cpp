// Hardware breakpoints: eight address registers and an enable mask, all kept in the probe.
#include "driver/ice/commands.h"
#include "driver/ice/exchange.h"
#include "driver/ice/ice.h"

namespace {

struct Mask {
    bool Read;
    uint8_t Bits;
};

Mask readEnableMask() {
    const ExchangeResult reply = Exchange_Send(
        cmd::ReadBpEnable, {FrameStart, op::ReadReg, reg::BpEnable, 1, 0x00, FrameEnd}, ReplyShort,
        true);
    return {reply.Done, reply.Data[0]};
}

bool writeEnableMask(uint8_t bits) {
    return Exchange_Send(cmd::SetBpEnable,
                         {FrameStart, op::WriteReg, reg::BpEnable, 1, bits, FrameEnd}, ReplyShort,
                         true)
        .Done;
}

bool writeSlotAddress(uint8_t slot, uint16_t address) {
    return Exchange_Send(cmd::SetBp,
                         {FrameStart, op::WriteReg16, reg::BpAddress(slot), 2,
                          static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                          FrameEnd},
                         ReplyShort, true)
        .Done;
}

uint8_t slotBit(uint8_t slot) { return static_cast<uint8_t>(1u << slot); }

struct SlotAddress {
    bool Read;
    uint16_t Address;
};

SlotAddress readSlotAddress(uint8_t slot) {
    const ExchangeResult reply = Exchange_Send(
        cmd::ReadBp, {FrameStart, op::ReadReg16, reg::BpAddress(slot), 2, 0x00, FrameEnd},
        ReplyBreakpoint, true);
    return {reply.Done, static_cast<uint16_t>(reply.Data[0] << 8 | reply.Data[1])};
}

// Read false when the mask or an enabled slot's address went unanswered: then nobody knows
// whether a slot holds the address.
struct SlotSearch {
    bool Read;
    uint8_t Slot;
};

SlotSearch findSlot(uint32_t address) {
    const Mask mask = readEnableMask();
    if (!mask.Read)
        return {false, ICE_NoSlot};
    for (uint8_t slot = 0; slot < reg::BpSlots; ++slot) {
        if ((mask.Bits & slotBit(slot)) == 0)
            continue;
        const SlotAddress held = readSlotAddress(slot);
        if (!held.Read)
            return {false, ICE_NoSlot};
        if (held.Address == static_cast<uint16_t>(address))
            return {true, slot};
    }
    return {true, ICE_NoSlot};
}

} // namespace

uint16_t ICE_ReadBP(uint8_t slot) {
    // Beyond slot 7 the register would be another register of the probe.
    if (slot >= reg::BpSlots)
        return 0;
    return readSlotAddress(slot).Address;
}

uint8_t ICE_FindBP(uint32_t address) { return findSlot(address).Slot; }

bool ICE_SetBP(uint32_t address) {
    // Unsure whether a slot holds it already: a second slot would outlive the first's clearing.
    const SlotSearch found = findSlot(address);
    if (!found.Read)
        return false;
    if (found.Slot != ICE_NoSlot)
        return true;
    // A mask that could not be read would hand out a slot already in use.
    const Mask mask = readEnableMask();
    if (!mask.Read)
        return false;
    uint8_t slot = 0;
    while (slot < reg::BpSlots && (mask.Bits & slotBit(slot)) != 0)
        ++slot;
    if (slot == reg::BpSlots)
        return false;
    // Enabling a slot whose address did not arrive would stop the program elsewhere.
    if (!writeSlotAddress(slot, static_cast<uint16_t>(address)))
        return false;
    return writeEnableMask(static_cast<uint8_t>(mask.Bits | slotBit(slot)));
}

bool ICE_ClearBPConfirmed(uint32_t address) {
    const SlotSearch found = findSlot(address);
    if (!found.Read)
        return false;
    if (found.Slot == ICE_NoSlot)
        return true;
    // Writing back a mask that could not be read would disable every other breakpoint.
    const Mask mask = readEnableMask();
    if (!mask.Read)
        return false;
    if (!writeEnableMask(static_cast<uint8_t>(mask.Bits & ~slotBit(found.Slot))))
        return false;
    // The slot is off once the mask says so; its address is only tidied.
    writeSlotAddress(found.Slot, 0);
    return true;
}

void ICE_ClearBP(uint32_t address) { ICE_ClearBPConfirmed(address); }

void ICE_ClearAllBP() {
    writeEnableMask(0);
    for (uint8_t slot = 0; slot < reg::BpSlots; ++slot)
        writeSlotAddress(slot, 0);
}
