// The driver's copy of the 8051 registers, read from and written to the halted target,
// where the monitor keeps several of them on the program's own stack.
#pragma once

#include <cstdint>

struct RegisterImage {
    uint8_t R[8]; // of the current bank
    uint32_t PC;  // code-address form
    uint8_t SP;
    uint8_t PSW;
    uint8_t B;
    uint8_t ACC;
    uint8_t DPL;
    uint8_t DPH;
};

constexpr uint8_t Psw_BankBits = 0x18;

enum class TargetState { Halted, NotHalted, Unknown };

// 0xFF000000 OR the bank byte and offset of the emulator's program counter.
uint32_t PC_Read();
// Moves a halted target's program counter; the image and CurrentPC follow. False, with
// nothing written, unless the target is halted; false too when a write went unanswered.
bool PC_Write(uint32_t pc);
// Refreshes RegisterImage and CurrentPC unless the host just wrote it or the target runs;
// zeros and PC 0 in reset or when not halted. When the probe leaves a read unanswered the
// image and CurrentPC stay as they were and the state is Unknown.
TargetState Regs_Read();
// Writes every register of the record to where Regs_Read takes it from. False, with
// nothing written, unless the target is halted and its SP could be read; false too when a
// write went unanswered.
bool Regs_Write(const RegisterImage &record);
