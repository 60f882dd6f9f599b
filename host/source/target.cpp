/*
 * Reads and writes the halted program's registers and memory through the driver, hiding what the
 * monitor displaced while it holds the program. Target_ReadRegisters takes a snapshot from the
 * register window, and Target_Read and Target_Write use it to decide, byte by byte for internal
 * RAM and SFRs, whether a value is reached as a register, in the monitor's saved bytes or in
 * place. TargetRegisterCache lets successive reads share one snapshot, which Target_WriteRegister
 * and Target_Write drop before they access anything.
 */
#include "host/source/target.h"

#include "driver/memory.h"
#include "host/arguments.h"
#include "host/register_window.h"
#include "host/session.h"

#include <cstdio>
#include <optional>

using debuginfo::AddressSpace;

namespace {

constexpr uint8_t SfrAcc = 0xE0, SfrDpl = 0x82, SfrDph = 0x83, SfrPsw = 0xD0, SfrSp = 0x81;
constexpr const char *RegisterNames[8] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};

// A plain flag, not a count: the end of any TargetRegisterCache stops caching and drops the copy.
// Both variables are shared by all sessions.
bool caching = false;
std::optional<TargetRegisters> cached;

bool memoryAccess(Session &session, uint32_t code, const MemorySpace &space, uint32_t address,
                  uint8_t *bytes, uint32_t count) {
    // One record covers the whole range, with the memory space encoded in the tagged address.
    // Success takes both a zero result from the driver and a session that reports the probe
    // answered.
    MemAddrRecord record{TargetAddress{&space, address}.Tagged(), 0};
    return session.Driver().AG_MemAcc(code, bytes, &record, count) == 0 && session.Answered();
}

// Where one byte of internal RAM lives while the monitor holds the program: a register of
// the current bank in the image, bank 0's R0 at the driver's SP, the rest in place.
enum class ByteHome { Register, SavedR0, InPlace };

// The bank test comes first, so address 0 is a register while bank 0 is selected and SavedR0
// otherwise. With PSW 0x08 the bank is 1: 0x0A / 8 is 1, so 0x0A is a register, while 0x02 is in
// place.
ByteHome homeOf(const TargetRegisters &registers, uint32_t address) {
    if (address < 0x20 && static_cast<int>(address / 8) == registers.Bank())
        return ByteHome::Register;
    return address == 0 ? ByteHome::SavedR0 : ByteHome::InPlace;
}

// The stack grows upwards and SP points at the last byte pushed, which is the saved R0: a program
// SP of 0x20 puts it at 0x26.
uint8_t driverSp(const TargetRegisters &registers) {
    return static_cast<uint8_t>(registers.SP + Monitor_SavedBytes);
}

bool readInternal(Session &session, const TargetRegisters &registers, uint32_t address,
                  uint8_t *byte) {
    switch (homeOf(registers, address)) {
    case ByteHome::Register:
        *byte = registers.R[address & 7];
        return true;
    case ByteHome::SavedR0:
        return memoryAccess(session, MemAcc_Read, Space_Idata, driverSp(registers), byte, 1);
    case ByteHome::InPlace:
        break;
    }
    return memoryAccess(session, MemAcc_Read, Space_Idata, address & 0xFF, byte, 1);
}

bool writeInternal(Session &session, const TargetRegisters &registers, uint32_t address,
                   uint8_t byte) {
    switch (homeOf(registers, address)) {
    case ByteHome::Register:
        // The low three bits pick the register: 0x0A in bank 1 is r2. Writing the RAM byte instead
        // would bypass the driver's register image.
        return Target_WriteRegister(session, RegisterNames[address & 7], byte);
    case ByteHome::SavedR0:
        return memoryAccess(session, MemAcc_Write, Space_Idata, driverSp(registers), &byte, 1);
    case ByteHome::InPlace:
        break;
    }
    return memoryAccess(session, MemAcc_Write, Space_Idata, address & 0xFF, &byte, 1);
}

bool readSfr(Session &session, const TargetRegisters &registers, uint32_t address, uint8_t *byte) {
    switch (address) {
    case SfrAcc:
        *byte = registers.A;
        return true;
    case SfrDpl:
        *byte = static_cast<uint8_t>(registers.DPTR);
        return true;
    case SfrDph:
        *byte = static_cast<uint8_t>(registers.DPTR >> 8);
        return true;
    case SfrPsw:
        *byte = registers.PSW;
        return true;
    case SfrSp:
        *byte = registers.SP;
        return true;
    default:
        // B takes this path as well, although the snapshot has a copy of it.
        return memoryAccess(session, MemAcc_Read, Space_Direct, address & 0xFF, byte, 1);
    }
}

// DPL and DPH are written as the register window's DPTR: registers keeps the half that was
// written, so that a DPTR-wide value's second byte does not undo its first.
bool writeSfr(Session &session, TargetRegisters *registers, uint32_t address, uint8_t byte) {
    // Writing 0x34, 0x12 from DPL on, with DPTR at 0xABCD, first gives 0xAB34 and then 0x1234. The
    // second step needs the 0x34 kept by the first.
    uint16_t dptr = registers->DPTR;
    switch (address) {
    case SfrAcc:
        return Target_WriteRegister(session, "a", byte);
    case SfrDpl:
        dptr = static_cast<uint16_t>((dptr & 0xFF00) | byte);
        break;
    case SfrDph:
        dptr = static_cast<uint16_t>((dptr & 0x00FF) | byte << 8);
        break;
    case SfrPsw:
        return Target_WriteRegister(session, "psw", byte);
    case SfrSp:
        return false; // the monitor's frame sits above it
    default:
        return memoryAccess(session, MemAcc_Write, Space_Direct, address & 0xFF, &byte, 1);
    }
    if (!Target_WriteRegister(session, "dptr", dptr))
        return false;
    // Updated only once the window has taken the value, so a refused write leaves the caller's
    // DPTR as it was.
    registers->DPTR = dptr;
    return true;
}

} // namespace

TargetRegisterCache::TargetRegisterCache() { caching = true; }

TargetRegisterCache::~TargetRegisterCache() {
    caching = false;
    cached.reset();
}

bool Target_ReadRegisters(Session &session, TargetRegisters *registers) {
    // A hit asks neither the driver nor the probe, which is why a copy must not outlive a run.
    if (cached) {
        *registers = *cached;
        return true;
    }
    RegViewHeader *header = session.Host().RegisterView();
    if (!header)
        return false;
    RegisterWindow window(header);
    window.Refresh();
    window.FormatAll();
    // Checked before anything is stored, so a probe that fell silent changes neither the caller's
    // registers nor the cached copy.
    if (!session.Answered())
        return false;
    auto value = [&window](const char *name) {
        const RegViewItem *item = window.Find(name);
        return item ? item->Shown : 0;
    };
    for (int i = 0; i < 8; ++i)
        registers->R[i] = static_cast<uint8_t>(value(RegisterNames[i]));
    registers->A = static_cast<uint8_t>(value("a"));
    registers->B = static_cast<uint8_t>(value("b"));
    registers->PSW = static_cast<uint8_t>(value("psw"));
    // The window shows the driver's SP, so the monitor's bytes come off here: 0x26 becomes 0x20.
    // driverSp adds them back.
    registers->SP = static_cast<uint8_t>(value("sp") - Monitor_SavedBytes);
    registers->DPTR = static_cast<uint16_t>(value("dptr"));
    // The PC is taken from the host, not from the register window.
    registers->PC = static_cast<uint16_t>(session.Host().CurrentPC());
    if (caching)
        cached = *registers;
    return true;
}

bool Target_ReadStackPointer(Session &session, uint8_t *sp) {
    uint8_t withMonitor = 0;
    // Goes straight to the SFR and neither uses nor fills the cached snapshot.
    if (!memoryAccess(session, MemAcc_Read, Space_Direct, SfrSp, &withMonitor, 1))
        return false;
    *sp = static_cast<uint8_t>(withMonitor - Monitor_SavedBytes);
    return true;
}

bool Target_WriteRegister(Session &session, const std::string &name, uint32_t value) {
    // Dropped before the write is tried, so that even after a failure the next read fetches fresh
    // values.
    cached.reset();
    RegViewHeader *header = session.Host().RegisterView();
    if (!header)
        return false;
    RegisterWindow window(header);
    window.Refresh();
    RegViewItem *item = window.Find(name);
    // The window takes the PC as a tagged code address, so the code space's tag is merged into the
    // value.
    if (name == "pc")
        value |= TargetAddress{&Space_Code, value & 0xFFFF}.Tagged();
    return item && window.Write(item, value) && session.Answered();
}

bool Target_Read(Session &session, const TargetRegisters &registers,
                 const std::vector<uint8_t> &code, AddressSpace space, uint32_t address,
                 size_t count, std::vector<uint8_t> *bytes) {
    // Sized up front because the cases below fill it in place. After a failure it may hold zeros
    // or only the first bytes.
    bytes->assign(count, 0);
    switch (space) {
    case AddressSpace::Code:
        // Addresses wrap at 64 KB, so a non-empty image must span all of it. An empty one yields
        // 0xFF bytes and a false result.
        for (size_t i = 0; i < count; ++i)
            (*bytes)[i] = code.empty() ? 0xFF : code[(address + i) & 0xFFFF];
        return !code.empty();
    case AddressSpace::Xdata:
    case AddressSpace::Pdata:
        return memoryAccess(session, MemAcc_Read, Space_Xdata, address & 0xFFFF, bytes->data(),
                            static_cast<uint32_t>(count));
    case AddressSpace::Data:
    case AddressSpace::Idata:
    case AddressSpace::Register:
        // One byte at a time, since neighbours can have different homes: with bank 1 selected,
        // 0x07 is in place and 0x08 is a register.
        for (size_t i = 0; i < count; ++i)
            if (!readInternal(session, registers, (address + i) & 0xFF, &(*bytes)[i]))
                return false;
        return true;
    case AddressSpace::Sfr:
        for (size_t i = 0; i < count; ++i)
            if (!readSfr(session, registers, (address + i) & 0xFF, &(*bytes)[i]))
                return false;
        return true;
    default:
        return false;
    }
}

bool Target_Write(Session &session, const TargetRegisters &registers, AddressSpace space,
                  uint32_t address, const std::vector<uint8_t> &bytes) {
    cached.reset(); // a write of the register banks changes the registers
    switch (space) {
    case AddressSpace::Xdata:
    case AddressSpace::Pdata: {
        // memoryAccess takes a pointer to mutable bytes for reads and writes alike, hence the
        // copy.
        std::vector<uint8_t> copy = bytes;
        return memoryAccess(session, MemAcc_Write, Space_Xdata, address & 0xFFFF, copy.data(),
                            static_cast<uint32_t>(copy.size()));
    }
    case AddressSpace::Data:
    case AddressSpace::Idata:
    case AddressSpace::Register:
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!writeInternal(session, registers, (address + i) & 0xFF, bytes[i]))
                return false;
        return true;
    case AddressSpace::Sfr: {
        // A local copy, so that writeSfr can carry DPTR from one byte to the next while the
        // caller's snapshot stays unchanged.
        TargetRegisters written = registers;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!writeSfr(session, &written, (address + i) & 0xFF, bytes[i]))
                return false;
        return true;
    }
    default:
        return false;
    }
}
