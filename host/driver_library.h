// The driver library, loaded by file name as the debugger host loads it.
#pragma once

#include "driver/agdi.h"
#include "driver/flash_read.h"
#include "driver/ice/ice.h"
#include "platform/sys.h"

#include <string>

struct DriverEntryPoints {
    decltype(&::AG_Init) AG_Init;
    decltype(&::EnumUv351) EnumUv351;
    decltype(&::AG_MemAcc) AG_MemAcc;
    decltype(&::AG_BpInfo) AG_BpInfo;
    decltype(&::AG_BreakFunc) AG_BreakFunc;
    decltype(&::AG_GoStep) AG_GoStep;
    decltype(&::ICE_IsRY) ICE_IsRY;
    decltype(&::ICE_IsINT) ICE_IsINT;
    decltype(&::ICE_IsRESET) ICE_IsRESET;
    decltype(&::ICE_IsEnterICE) ICE_IsEnterICE;
    decltype(&::ICE_ReadPC) ICE_ReadPC;
    decltype(&::QB_ReadFlash) QB_ReadFlash;
};

// The file loaded when none is named: found as the system's loader finds libraries, and
// beside qbhost.
extern const char *const DriverLibrary_DefaultFile;

// Loads the library and resolves every entry point; null with a reason when one is missing.
platform::Lib *DriverLibrary_Load(const std::string &fileName, DriverEntryPoints *entry,
                                  std::string *error);
