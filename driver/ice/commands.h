// Command ids: each names an exchange and selects the link's reply rule for it.
#pragma once

#include <cstdint>

namespace cmd {
constexpr uint8_t ReadFlash = 1;
constexpr uint8_t StopMcuStrict = 3;
constexpr uint8_t SetFlashPage = 4;
constexpr uint8_t WriteFlash = 5;
constexpr uint8_t EraseFlash = 9;
constexpr uint8_t WaitDone = 12;
constexpr uint8_t ChipTag = 23;
constexpr uint8_t SetInterrupt = 24;
constexpr uint8_t ExitIce = 25;
constexpr uint8_t SetBp = 26;
constexpr uint8_t SetBpEnable = 27;
constexpr uint8_t ReadBp = 28;
constexpr uint8_t ReadBpEnable = 29;
constexpr uint8_t ReadCtlDat = 30;
constexpr uint8_t SetSfr = 31;
constexpr uint8_t ReadSfr = 32;
constexpr uint8_t ReadSfrPc = 34;
constexpr uint8_t SetIdata = 35;
constexpr uint8_t ReadIdata = 36;
constexpr uint8_t SetXdata = 38;
constexpr uint8_t ReadXdata = 39;
constexpr uint8_t McuStop = 43;
constexpr uint8_t McuRun = 44;
constexpr uint8_t OpcodeC1 = 47;
constexpr uint8_t OpcodeF5 = 48;
constexpr uint8_t Release = 49;
constexpr uint8_t ChipStatus = 52;
} // namespace cmd

// Lengths of the probe's replies: one data byte, a breakpoint register, 8 code bytes.
constexpr int ReplyShort = 6;
constexpr int ReplyBreakpoint = 7;
constexpr int ReplyCode = 13;

// Emulator registers and monitor sub-commands.
namespace reg {
constexpr uint8_t BpEnable = 0x18;
constexpr uint8_t OpcodeC1 = 0x19;
constexpr uint8_t OpcodeF5 = 0x1B;
constexpr uint8_t Control = 0x20;
constexpr uint8_t Monitor = 0x21;
constexpr uint8_t BpSlots = 8;
constexpr uint8_t BpAddress(uint8_t slot) { return static_cast<uint8_t>(slot * 3 + 1); }
} // namespace reg

namespace monitor {
constexpr uint8_t LeaveIce = 0;
constexpr uint8_t ReadIdata = 2;
constexpr uint8_t WriteIdata = 3;
constexpr uint8_t ReadSfr = 4;
constexpr uint8_t WriteSfr = 5;
constexpr uint8_t ReadXdata = 6;
constexpr uint8_t WriteXdata = 7;
} // namespace monitor

// Control register values.
namespace control {
constexpr uint8_t Run = 0;
constexpr uint8_t Interrupt = 1;
constexpr uint8_t Stop = 2;
} // namespace control

// Operation bytes.
namespace op {
constexpr uint8_t WaitDone = 0x00;
constexpr uint8_t ProgramControl = 0x08;
constexpr uint8_t ChipStatus = 0x09;
constexpr uint8_t EraseFlash = 0x12;
constexpr uint8_t WriteCode = 0x22;
constexpr uint8_t ReadCode = 0x33;
constexpr uint8_t WriteReg = 0x40;
constexpr uint8_t ReadReg = 0x41;
constexpr uint8_t WriteReg16 = 0x42;
constexpr uint8_t ReadReg16 = 0x43;
} // namespace op

constexpr uint8_t FrameStart = 0x0F;
constexpr uint8_t FrameEnd = 0xFF;
