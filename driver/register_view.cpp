/*
 * Keeps the rows of the host's register window, turns register values into their text and carries
 * edits back to the target. A refresh reads the registers and copies them into
 * Driver.RegisterView; formatting then works from that copy alone, so new target values show only
 * after a refresh. An edit is first tried on the copy, then applied to freshly read registers,
 * which are written back as a whole. The row ids tie these paths together, and each row remembers
 * what it last showed.
 */
#include "driver/register_view.h"

#include "driver/address.h"
#include "driver/driver_state.h"
#include "driver/export_guard.h"
#include "driver/registers.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t Id_Acc = 0x10;
constexpr uint16_t Id_B = 0x11;
constexpr uint16_t Id_Sp = 0x12;
constexpr uint16_t Id_Dptr = 0x13;
constexpr uint16_t Id_Psw = 0x100;
constexpr uint16_t Id_PswFirstBit = 0x101;
constexpr uint16_t Id_PswLastBit = 0x107;
constexpr uint16_t Id_Blank = 0x108;
constexpr int ItemCount = 23;

// The mask picks the field in place and the shift brings it down to bit 0. With PSW 0x98, rs is
// (0x98 & 0x18) >> 3 = 3.
struct PswField {
    uint8_t Mask;
    uint8_t Shift;
};
// p, f1, ov, rs, f0, ac, cy: ids 0x101-0x107.
constexpr PswField PswFields[] = {{0x01, 0}, {0x02, 1}, {0x04, 2}, {0x18, 3},
                                  {0x20, 5}, {0x40, 6}, {0x80, 7}};

struct ItemLayout {
    const char *Name;
    uint16_t Id;
    uint8_t Group;
};

// Group is an index into Groups. The table must fill all ItemCount rows, since a missing one would
// have a null name for buildItems to copy.
constexpr ItemLayout Layouts[ItemCount] = {
    {"r0", 0, 0},       {"r1", 1, 0},        {"r2", 2, 0},       {"r3", 3, 0},
    {"r4", 4, 0},       {"r5", 5, 0},        {"r6", 6, 0},       {"r7", 7, 0},
    {"a", Id_Acc, 1},   {"b", Id_B, 1},      {"sp", Id_Sp, 1},   {"dptr", Id_Dptr, 1},
    {"PC  $", 0x14, 1}, {"LPC  $", 0x15, 1}, {"psw", Id_Psw, 1}, {"p", 0x101, 1},
    {"f1", 0x102, 1},   {"ov", 0x103, 1},    {"rs", 0x104, 1},   {"f0", 0x105, 1},
    {"ac", 0x106, 1},   {"cy", 0x107, 1},    {"", Id_Blank, 1},
};

// Zeroed items start with empty text, which makes the first formatting fill them in even when the
// value is 0.
std::array<RegViewItem, ItemCount> buildItems() {
    std::array<RegViewItem, ItemCount> items{};
    for (int i = 0; i < ItemCount; ++i) {
        RegViewItem &item = items[i];
        item.One = 1;
        item.Group = Layouts[i].Group;
        item.Id = Layouts[i].Id;
        // strncpy adds no terminator to a name that fills the field, so names must stay under 16
        // characters.
        std::strncpy(item.Name, Layouts[i].Name, sizeof item.Name);
        item.IsPC = Layouts[i].Id == RegViewId_PC || Layouts[i].Id == RegViewId_LinearPC;
        item.NotLast = i + 1 < ItemCount;
    }
    return items;
}

RegViewGroup Groups[] = {{0, 1, "Regs"}, {0, 1, "Sys"}};
std::array<RegViewItem, ItemCount> Items = buildItems();

// The item's value and text format; false for ids without either.
bool valueOf(uint16_t id, const RegisterImage &view, uint32_t *value, const char **format) {
    *format = "0x%02x";
    if (id < 8)
        *value = view.R[id];
    else if (id == Id_Acc)
        *value = view.ACC;
    else if (id == Id_B)
        *value = view.B;
    else if (id == Id_Sp)
        *value = view.SP;
    else if (id == Id_Psw)
        *value = view.PSW;
    else if (id == Id_Dptr) {
        *value = static_cast<uint32_t>(view.DPH << 8 | view.DPL);
        *format = "0x%04x";
    } else if (id >= Id_PswFirstBit && id <= Id_PswLastBit) {
        // The ids run in table order: 0x104 - 0x101 = 3 selects rs.
        const PswField field = PswFields[id - Id_PswFirstBit];
        *value = static_cast<uint32_t>((view.PSW & field.Mask) >> field.Shift);
        *format = "%d       ";
    } else {
        *value = 0;
        // The blank row ends here, and so would the two PC ids, which formatItem handles before
        // calling this.
        return false;
    }
    return true;
}

void setText(RegViewItem *item, const char *format, uint32_t value) {
    std::snprintf(item->Text, sizeof item->Text, format, static_cast<unsigned>(value));
}

// The PC is shown in one of three forms: five linear digits for the linear item, C: with the
// offset below 0x8000, and otherwise the bank and offset, where bank 0x82 prints as B02. A moved
// PC asks for a repaint but is not marked as changed.
void formatPC(RegViewItem *item, uint32_t pc) {
    if (pc != item->Shown || item->Text[0] == '\0') {
        const uint32_t linear = Addr_ToLinear(pc);
        if (item->Id == RegViewId_LinearPC)
            setText(item, "0x%05X", linear);
        else if (linear < 0x8000)
            setText(item, "C:0x%04X", Addr_Offset(pc));
        else
            std::snprintf(item->Text, sizeof item->Text, "B%02d:0x%04X", Addr_Bank(pc) - 0x80,
                          static_cast<unsigned>(Addr_Offset(pc)));
        item->Redraw = 1;
    }
    // Shown keeps the tagged address, not the linear one, so it can be compared directly with the
    // next PC.
    item->Shown = pc;
    item->Changed = 0;
}

void formatItem(RegViewItem *item) {
    const RegisterImage &view = Driver.RegisterView;
    item->Redraw = 0;
    if (item->Id == RegViewId_PC || item->Id == RegViewId_LinearPC) {
        formatPC(item, view.PC);
        return;
    }
    uint32_t value = 0;
    const char *format = nullptr;
    const bool known = valueOf(item->Id, view, &value, &format);
    // Empty text forces formatting even if the value equals the initial Shown of 0. The blank row
    // is not known, so its text stays empty.
    if (known && (value != item->Shown || item->Text[0] == '\0'))
        setText(item, format, value);
    if (value != item->Shown) {
        item->Changed = 1;
        // A changed value is marked for one pass. If the next pass finds it the same, the branch
        // below clears the mark and asks for one more repaint; after that the item is left alone.
        item->Redraw = 1;
    } else if (item->Changed) {
        item->Changed = 0;
        item->Redraw = 1;
    }
    item->Shown = value;
    item->Cleared = 0;
}

void refresh() {
    Export_Begin();
    // A probe that did not answer leaves the window and the host's PC as they were.
    if (Regs_Read() != TargetState::Unknown) {
        // The view is a separate copy, so register reads made for other callers do not alter the
        // window between refreshes.
        Driver.RegisterView = Driver.RegisterImage;
        if (Driver.HostCurrentPC)
            *Driver.HostCurrentPC = Driver.RegisterView.PC;
    }
    Export_End();
}

// Changes the record's register of the id; false for ids that cannot be written.
bool change(RegisterImage &view, uint16_t id, const void *value) {
    // The value is read before the id is checked, so it must point to at least one byte even for
    // ids that are refused.
    const uint8_t byte = *static_cast<const uint8_t *>(value);
    if (id < 8) {
        view.R[id] = byte;
    } else if (id == Id_Acc) {
        view.ACC = byte;
    } else if (id == Id_B) {
        view.B = byte;
    } else if (id == Id_Psw) {
        view.PSW = byte;
    } else if (id == Id_Dptr) {
        // The value must hold 16 bits here: 0x1234 becomes DPL 0x34 and DPH 0x12.
        const uint16_t dptr = *static_cast<const uint16_t *>(value);
        view.DPL = static_cast<uint8_t>(dptr);
        view.DPH = static_cast<uint8_t>(dptr >> 8);
    } else if (id == RegViewId_PC) {
        view.PC = *static_cast<const uint32_t *>(value);
    } else if (id == RegViewId_LinearPC) {
        view.PC = Addr_CodeForm | Addr_FromLinear(*static_cast<const uint32_t *>(value));
    } else if (id >= Id_PswFirstBit && id <= Id_PswLastBit) {
        const PswField field = PswFields[id - Id_PswFirstBit];
        // Only the field's own bits change, and excess bits are cut off. Setting rs to 2 in PSW
        // 0x81 gives 0x91; a 5 would be stored as 1.
        view.PSW =
            static_cast<uint8_t>((view.PSW & ~field.Mask) | ((byte << field.Shift) & field.Mask));
    } else {
        // SP among them: the registers are written back without it, so an edit would be
        // lost without a word.
        return false;
    }
    return true;
}

} // namespace

RegViewHeader RegView = {2, ItemCount, Groups, Items.data(), RegView_Format, RegView_Write};

// The host receives a pointer, not a copy, which is why the header, groups and items have static
// storage.
void RegView_Register() {
    if (Driver.HostCallback)
        Driver.HostCallback(HostCallback_RegisterView, &RegView);
}

// The top four bits alone choose the action, and item is used only for formatting. The result is 0
// only once the session has ended.
uint32_t RegView_Format(RegViewItem *item, uint32_t code) {
    if (Driver.SessionEnded)
        return 0;
    switch (code & 0xF0000000u) {
    case RegView_Nothing:
        break;
    case RegView_Refresh:
        refresh();
        break;
    default:
        formatItem(item);
        break;
    }
    return 1;
}

uint32_t RegView_Write(RegViewItem *item, const void *value) {
    if (Driver.SessionEnded || Driver.TargetRunning)
        return 0;
    // This trial on a copy turns away ids that cannot be written before the probe is contacted.
    RegisterImage edited = Driver.RegisterView;
    if (!change(edited, item->Id, value))
        return 0;
    // The edit lands on the registers as they are now: the window's copy is as old as its
    // last refresh, and writing it back would undo whatever ran since.
    Export_Begin();
    // While this flag is set, Regs_Read answers at once from the stored image, so it is cleared to
    // force a real read.
    Driver.RegistersValid = 0;
    bool written = false;
    if (Regs_Read() == TargetState::Halted) {
        edited = Driver.RegisterImage;
        // Applying the edit again to the fresh image keeps the current values of the other
        // registers, and of the other PSW bits when a single field is edited.
        change(edited, item->Id, value);
        written = Regs_Write(edited);
        // The window takes the edit only after every write was answered; otherwise it keeps its
        // old values.
        if (written)
            Driver.RegisterView = edited;
    }
    Export_End();
    return written ? 1 : 0;
}
