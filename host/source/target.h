// The halted program's registers and memory as the source-level commands need them. The
// probe's monitor keeps the program's ACC, DPH, DPL, PSW and bank 0's R0 on the program's
// stack, so those come from the driver's register image, never from D: or I:0x00.
#pragma once

#include "host/debuginfo/model.h"

#include <cstdint>
#include <string>
#include <vector>

class Session;

// The bytes the monitor pushes onto the program's stack when it halts it.
constexpr uint8_t Monitor_SavedBytes = 6;

struct TargetRegisters {
    uint8_t R[8] = {}; // of the bank PSW selects
    uint8_t A = 0, B = 0, PSW = 0;
    uint8_t SP = 0; // the program's: the driver's SP less the monitor's bytes
    uint16_t DPTR = 0, PC = 0;

    int Bank() const { return (PSW >> 3) & 3; }
};

// False when the driver handed over no register window or the probe did not answer.
bool Target_ReadRegisters(Session &session, TargetRegisters *registers);
// While one is alive, Target_ReadRegisters reads the register window once and answers the
// reads after it from that copy: for the reads of one stop, where nothing but qbhost's own
// writes (which drop the copy) changes the registers. Its owner ends it before any run.
class TargetRegisterCache {
  public:
    TargetRegisterCache();
    ~TargetRegisterCache();
    TargetRegisterCache(const TargetRegisterCache &) = delete;
    TargetRegisterCache &operator=(const TargetRegisterCache &) = delete;
};

// The program's SP alone, in one read: after a run the driver has handed over the PC, and
// SP is all else a run's end is judged by.
bool Target_ReadStackPointer(Session &session, uint8_t *sp);
// name as the register window names it: r0-r7, a, b, dptr, psw, pc. False when refused.
bool Target_WriteRegister(Session &session, const std::string &name, uint32_t value);

// count bytes of the program's view of space at address (AddressSpace::Register: one register
// by its internal RAM address). Code comes from code, the program's image.
bool Target_Read(Session &session, const TargetRegisters &registers,
                 const std::vector<uint8_t> &code, debuginfo::AddressSpace space, uint32_t address,
                 size_t count, std::vector<uint8_t> *bytes);
// Writes them where Target_Read takes them from; code cannot be written.
bool Target_Write(Session &session, const TargetRegisters &registers, debuginfo::AddressSpace space,
                  uint32_t address, const std::vector<uint8_t> &bytes);
