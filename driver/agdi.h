// The driver's exports to the debugger host, C calling convention, undecorated.
#pragma once

#include <cstdint>

// Windows takes the export list from the driver's .def file.
#if defined(_WIN32)
#define AGDI_API
#else
#define AGDI_API __attribute__((visibility("default")))
#endif

// AG_Init codes: group in bits 8-15, item in bits 0-7.
constexpr uint32_t AgInit_Connect = 0x100;
constexpr uint32_t AgInit_FeatureQuery = 0x200;
constexpr uint32_t AgInit_Bind = 0x300;
constexpr uint32_t AgInit_Session = 0x400;

constexpr uint32_t AgInit_MenuTable = 0x307;
constexpr uint32_t AgInit_MenuUpdate = 0x308;
constexpr uint32_t AgInit_ActiveDialog = 0x309;
constexpr uint32_t AgInit_HostWindow = 0x30A;
constexpr uint32_t AgInit_HostInstance = 0x30B;
constexpr uint32_t AgInit_BreakList = 0x30E;
constexpr uint32_t AgInit_CurrentPC = 0x30F;
constexpr uint32_t AgInit_HostMessage = 0x311;
constexpr uint32_t AgInit_HostCallback = 0x312;
constexpr uint32_t AgInit_FlashErase = 0x313;
constexpr uint32_t AgInit_FlashDownload = 0x314;
constexpr uint32_t AgInit_EndSession = 0x40C;
constexpr uint32_t AgInit_ResetTarget = 0x40D;

// EnumUv351 and DllUv3Cap codes.
constexpr uint32_t EnumUv351_TargetRecord = 2;
constexpr uint32_t DllUv3Cap_TargetSetup = 1;
constexpr uint32_t DllUv3Cap_Family = 2;
constexpr uint32_t DllUv3Cap_Supported = 100;
constexpr uint32_t DllUv3Cap_FlashSetup = 110;
constexpr uint32_t Family_8051 = 8051;

// AG_MemAcc and AG_MemAtt codes.
constexpr uint32_t MemAcc_Read = 1;
constexpr uint32_t MemAcc_Write = 2;
constexpr uint32_t MemAcc_WriteCode = 3;
constexpr uint32_t MemAcc_ReadCode = 4;
constexpr uint32_t MemAtt_SetRange = 1;
constexpr uint32_t MemAtt_Pointer = 2;

// AG_AllReg and AG_RegAcc codes and register ids.
constexpr uint32_t Regs_CodeRead = 1;
constexpr uint32_t Regs_CodeWrite = 2;
constexpr uint32_t RegId_Acc = 0x14;
constexpr uint32_t RegId_Dptr = 0x18;
constexpr uint32_t RegId_PC = 0x500;

// AG_GoStep codes.
constexpr uint32_t GoStep_Stop = 1;
constexpr uint32_t GoStep_Step = 2;
constexpr uint32_t GoStep_GoUntil = 3;
constexpr uint32_t GoStep_Go = 4;

struct MemAddrRecord;
struct MemAttRecord;
struct HostBreakpoint;

extern "C" {
// Bindings, connect, feature queries, flash requests, end of session and reset.
AGDI_API uint32_t AG_Init(uint32_t code, void *argument);
// Code 2 hands over the host's target record; its option text is read.
AGDI_API uint32_t EnumUv351(void *targetRecord, uint32_t code);
// Capability queries and the two settings dialogs.
AGDI_API uint32_t DllUv3Cap(uint32_t code, void *record);
// Target memory: read, write, code write, code read; 0 done, 1 refused, 3 unknown code.
AGDI_API uint32_t AG_MemAcc(uint32_t code, uint8_t *buffer, MemAddrRecord *record, uint32_t length);
// Attribute map: code 1 sets a range, code 2 hands out the word's address.
AGDI_API uint32_t AG_MemAtt(uint32_t code, uint32_t attribute, MemAttRecord *record);
// All registers: code 1 reads them from the target, code 2 writes them.
AGDI_API uint32_t AG_AllReg(uint32_t code, void *ignored);
// One register by id: code 1 reads, code 2 writes.
AGDI_API uint32_t AG_RegAcc(uint32_t code, uint32_t id, void *value);
// Breakpoint marks and the breakpoint limit; the answer depends on the code.
AGDI_API uint32_t AG_BpInfo(uint32_t code, uint32_t *address);
// A breakpoint record set, cleared or checked; the record, or null when refused.
AGDI_API HostBreakpoint *AG_BreakFunc(uint32_t code, uint32_t ignored, uint32_t *address,
                                      HostBreakpoint *record);
}
