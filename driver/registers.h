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

// 0xFF000000 OR the bank byte and offset of the emulator's program counter.
uint32_t PC_Read();
// Moves the target's program counter; the image and CurrentPC follow.
void PC_Write(uint32_t pc);
// Refreshes RegisterImage unless the host just wrote it or the target runs; zeros in reset
// or when not halted.
void Regs_Read();
// Writes every register of the record to where Regs_Read takes it from.
void Regs_Write(const RegisterImage &record);
