#pragma once

#include <cstdint>

// Addresses of the classic 8051 special function registers and the bits the core
// itself acts on.
namespace mcs51::sfr {

inline constexpr uint8_t P0 = 0x80;
inline constexpr uint8_t SP = 0x81;
inline constexpr uint8_t DPL = 0x82;
inline constexpr uint8_t DPH = 0x83;
inline constexpr uint8_t PCON = 0x87;
inline constexpr uint8_t TCON = 0x88;
inline constexpr uint8_t TMOD = 0x89;
inline constexpr uint8_t TL0 = 0x8A;
inline constexpr uint8_t TL1 = 0x8B;
inline constexpr uint8_t TH0 = 0x8C;
inline constexpr uint8_t TH1 = 0x8D;
inline constexpr uint8_t P1 = 0x90;
inline constexpr uint8_t SCON = 0x98;
inline constexpr uint8_t SBUF = 0x99;
inline constexpr uint8_t P2 = 0xA0;
inline constexpr uint8_t IE = 0xA8;
inline constexpr uint8_t P3 = 0xB0;
inline constexpr uint8_t IP = 0xB8;
inline constexpr uint8_t PSW = 0xD0;
inline constexpr uint8_t ACC = 0xE0;
inline constexpr uint8_t B = 0xF0;

// PSW
inline constexpr uint8_t PSW_CY = 0x80;
inline constexpr uint8_t PSW_AC = 0x40;
inline constexpr uint8_t PSW_BANK = 0x18;
inline constexpr uint8_t PSW_OV = 0x04;
inline constexpr uint8_t PSW_P = 0x01;

// TCON
inline constexpr uint8_t TCON_TF1 = 0x80;
inline constexpr uint8_t TCON_TR1 = 0x40;
inline constexpr uint8_t TCON_TF0 = 0x20;
inline constexpr uint8_t TCON_TR0 = 0x10;
inline constexpr uint8_t TCON_IE1 = 0x08;
inline constexpr uint8_t TCON_IT1 = 0x04;
inline constexpr uint8_t TCON_IE0 = 0x02;
inline constexpr uint8_t TCON_IT0 = 0x01;

// SCON: SM0 and SM1 are the mode's two bits, high first.
inline constexpr uint8_t SCON_SM2 = 0x20;
inline constexpr uint8_t SCON_REN = 0x10;
inline constexpr uint8_t SCON_TB8 = 0x08;
inline constexpr uint8_t SCON_RB8 = 0x04;
inline constexpr uint8_t SCON_TI = 0x02;
inline constexpr uint8_t SCON_RI = 0x01;

// IE
inline constexpr uint8_t IE_EA = 0x80;

// PCON
inline constexpr uint8_t PCON_SMOD = 0x80;
inline constexpr uint8_t PCON_PD = 0x02;
inline constexpr uint8_t PCON_IDL = 0x01;

// P3 pins the timers and external interrupts watch.
inline constexpr uint8_t P3_INT0 = 0x04;
inline constexpr uint8_t P3_INT1 = 0x08;
inline constexpr uint8_t P3_T0 = 0x10;
inline constexpr uint8_t P3_T1 = 0x20;

} // namespace mcs51::sfr
