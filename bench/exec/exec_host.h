// The driver played as qbhost plays it: its host window, the callbacks, the register
// window it hands over, a connect through the link to qbsim, and the bytes qbsim traced.
#pragma once

#include "driver/breakpoints.h"
#include "driver/register_view.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>

constexpr uint32_t ExecHost_Message = platform::Ui_FirstHostMessage + 4;
constexpr uintptr_t ExecHost_StopButton = 100;

// Makes the host window and hands the driver its window, message, callback and the head
// of its breakpoint list.
platform::WindowHandle ExecHost_Start(HostBreakpoint **breakpoints);
// Connects through COM3 to the given device at 115200 baud; true when connected.
bool ExecHost_Connect(const std::string &device);
void ExecHost_Disconnect();
// The register window the driver handed over at connect, or null.
RegViewHeader *ExecHost_RegisterView();
// qbhost's refresh and redraw of the register window, as before and after a stepi.
void ExecHost_Redraw();

// The address of hit() from SDCC's map file; 0 when missing.
uint32_t ExecHost_HitAddress(const std::string &mapFile);
// Bytes on the wire in qbsim's trace lines: frames both ways and bytes it ignored.
int ExecHost_TracedBytes(const std::string &trace);
