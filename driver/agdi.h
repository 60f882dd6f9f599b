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

extern "C" {
// Bindings, connect, feature queries, flash requests, end of session and reset.
AGDI_API uint32_t AG_Init(uint32_t code, void *argument);
// Code 2 hands over the host's target record; its option text is read.
AGDI_API uint32_t EnumUv351(void *targetRecord, uint32_t code);
// Capability queries and the two settings dialogs.
AGDI_API uint32_t DllUv3Cap(uint32_t code, void *record);
}
