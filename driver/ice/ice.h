// Emulator operations: every request the driver sends to the probe, each one frame (or a
// few) exchanged through the link library under the retry rule, plus the link's binding.
#pragma once

#include <cstdint>

// Windows takes the export list from the driver's .def file.
#if defined(_WIN32)
#define ICE_API
#else
#define ICE_API __attribute__((visibility("default")))
#endif

// Exported from the driver library for other tools.
extern "C" {
// Binds the link library, opens the port, connects and identifies the chip.
ICE_API bool ICE_Init(int port, int baud);
// Raises the probe's ICE interrupt (stops the MCU into ICE mode).
ICE_API void ICE_SetInterrupt();
// Sends the leave-ICE monitor command without looking at the outcome.
ICE_API void ICE_ClearInterrupt();
// Sends the leave-ICE monitor command; true when the exchange succeeded.
ICE_API bool ICE_ExitICE();
// One instruction: interrupt, then leave ICE mode; the result of the latter.
ICE_API bool ICE_Step();
// Writes the stop value to the control register.
ICE_API void ICE_Reset();
// Arms a breakpoint slot for the code address (low 16 bits); false when all slots are taken.
ICE_API bool ICE_SetBP(uint32_t address);
// Address held by breakpoint slot 0-7.
ICE_API uint16_t ICE_ReadBP(uint8_t slot);
// Disarms and zeroes the slot holding the code address, if any.
ICE_API void ICE_ClearBP(uint32_t address);
// Status bits of the control register: ready, interrupt, reset, in ICE mode.
ICE_API bool ICE_IsRY();
ICE_API bool ICE_IsINT();
ICE_API bool ICE_IsRESET();
ICE_API bool ICE_IsEnterICE();
// Halted program counter, read through its two SFR images.
ICE_API uint16_t ICE_ReadPC();
// Writes the program counter, low byte first; true when the last exchange succeeded.
ICE_API bool ICE_WritePC(uint16_t pc);
// One byte of "SFR", "IDATA" or "XDATA" (exact names); other names send nothing.
ICE_API uint8_t ICE_ReadMem(const char *space, uint32_t address);
ICE_API void ICE_WriteMem(const char *space, uint32_t address, uint8_t value);
}

// The tag sent at connect: the probe answers for this chip alone.
constexpr char ICE_ChipTag[] = "Q73302";

// Connected flag: 1 from the connect exchange of ICE_Init on, even when the chip checks fail,
// so that the driver's link release still sends ICE_ReleaseTarget; the release clears it.
extern int32_t LinkOpen;
// Data byte of the last ICE_ReadChipStatus; bit 7 set means the expected chip answered.
extern uint8_t ChipStatus;
constexpr uint8_t ChipStatus_Expected = 0x80;

// Exchanges that went unanswered after all their attempts since the last call; the count
// starts again from 0.
uint32_t ICE_TakeUnanswered();
// Exchanges that went unanswered since the driver was loaded.
uint32_t ICE_UnansweredTotal();
// The caller repeated that many unanswered exchanges until they were answered: they are
// no failure of the request under way and are not reported.
void ICE_ForgiveUnanswered(uint32_t count);

// ICE_Init with the link library named explicitly (ICE_Init passes the platform's file name).
bool ICE_InitFromFile(const char *linkFileName, int port, int baud);

// Internal operations used by the driver's host interface and flash download.
// Wakes the probe, reopens the port and sends the chip tag.
void ICE_Connect();
// Status byte of the control register (bit 0 INT, 1 RESET, 2 EnterICE, 3 RY).
uint8_t ICE_ReadCtlDat();
// Writes the two opcode registers once at connect.
void ICE_InitOpcodeRegs();
// Writes the run value to the control register.
void ICE_RunMcu();
// Releases the target at the end of a connection; the link does not wait for a reply.
bool ICE_ReleaseTarget();
// Slot 0-7 whose enabled register holds the code address (low 16 bits), or 255.
uint8_t ICE_FindBP(uint32_t address);
constexpr uint8_t ICE_NoSlot = 255;
// ICE_ClearBP that says whether the address is known to be in no enabled slot afterwards:
// false when a read of the slots or the disabling write went unanswered.
bool ICE_ClearBPConfirmed(uint32_t address);
// Disables every slot and zeroes all eight address registers.
void ICE_ClearAllBP();
// SFR byte; 0xE0 (the accumulator) is redirected to its saved copy at SP - 5 in IDATA.
uint8_t ICE_ReadSFR(uint8_t address);
void ICE_WriteSFR(uint8_t address, uint8_t value);
// Internal RAM byte.
uint8_t ICE_ReadIDATA(uint8_t address);
bool ICE_WriteIDATA(uint8_t address, uint8_t value);
// External data byte.
uint8_t ICE_ReadXDATA(uint16_t address);
bool ICE_WriteXDATA(uint16_t address, uint8_t value);
// Reads the chip status into ChipStatus; true when the exchange succeeded.
bool ICE_ReadChipStatus();
// Stop command of the flash download (strict reply check).
bool ICE_StopMCU();
// Erases the whole code flash.
bool ICE_EraseFlash();
// Waits for the probe to report the last flash command complete.
bool ICE_WaitDone();
// Selects the flash page: the high byte of the code address.
bool ICE_SetFlashPage(uint8_t page);
// Programs 8 bytes at the low byte of the code address within the selected page.
bool ICE_WriteFlash8(uint8_t lowByte, const uint8_t bytes[8]);
// Reads 8 bytes at the low byte of the code address within the selected page.
bool ICE_ReadFlash8(uint8_t lowByte, uint8_t bytes[8]);
