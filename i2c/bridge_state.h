// The bridge's per-process state: one instance, as the exports take no context.
#pragma once

#include <array>
#include <cstdint>

#include "bridge_system.h"
#include "delay_spin.h"
#include "op_tables.h"
#include "shared_block.h"

enum class Cleanup : uint8_t { ClosePort, ReleaseUsb, CloseBlock };

inline constexpr uint16_t Lpt_DefaultBase = 0x378;

struct BridgeState {
    BridgeSystem System;
    bool PortChannelOpen = false;
    uint16_t PortBase = Lpt_DefaultBase;
    I2C_SharedBlock *Block = nullptr;
    I2C_LineTable Lines{};
    I2C_OpTable Ops = Ops_NotReady;
    void (*Wait)(uint16_t count) = Delay_Spin;
    std::array<Cleanup, 3> Cleanups{};
    uint8_t CleanupCount = 0;
};

BridgeState &Bridge();

void Bridge_Attach(const BridgeSystem &system);

// Each clean-up is arranged once however often I2C_Init runs; at unload they run in reverse.
void Bridge_ArrangeCleanup(Cleanup cleanup);

// Runs the arranged clean-ups and returns the state to that of a freshly loaded library.
void Bridge_Unload();
