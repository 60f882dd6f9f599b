// The driver's one global record: the host's bindings, the session and run flags and the
// settings. All zero when the library is loaded; plain data on the host's thread.
#pragma once

#include "driver/host_records.h"
#include "driver/registers.h"
#include "driver/shadow.h"
#include "driver/target_settings.h"
#include "platform/ui.h"

#include <cstdint>

struct HostBreakpoint;

// FeatureFlags bits 0-6 answer the host's feature queries; connect clears them.
constexpr uint32_t FeatureFlags_QueryBits = 0x7F;
constexpr int HistoryTable_Size = 256;

struct DriverState {
    platform::WindowHandle HostWindow;
    uint32_t HostMessage;
    HostCallbackFn HostCallback;
    void *HostInstance;
    platform::WindowHandle *HostActiveDialog;
    HostBreakpoint **HostBreakList;
    uint32_t *HostCurrentPC;
    uint8_t *TargetRecord;

    uint32_t FeatureFlags;
    uint8_t SessionEnded;
    uint8_t TargetRunning;
    uint8_t HaltFlag;
    uint8_t RegistersValid;
    uint8_t DownloadOutputFlag;

    uint32_t HistoryCount;
    uint32_t HistoryTable[HistoryTable_Size];
    uint32_t CurrentPC;

    HostBreakpoint *UntilBreakpoint;
    uint32_t ArmDepth;
    uint32_t CondBpCount1;
    uint32_t CondBpCount2;

    ::ProgressRecord ProgressRecord;
    ::RegisterImage RegisterImage;
    ::RegisterImage RegisterView; // what the host's register window works on
    ShadowPage PageTable[PageTable_Size];
    ::TargetSettings TargetSettings;
};

extern DriverState Driver;
