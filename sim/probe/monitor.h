#pragma once

#include "mcs51/core.h"
#include "probe/run_control.h"

#include <cstdint>
#include <optional>
#include <span>

namespace probe {

// Sub-commands of the monitor command port (the first data byte of a write to it).
namespace monitor {
inline constexpr uint8_t LEAVE_ICE = 0;
inline constexpr uint8_t READ_IDATA = 2;
inline constexpr uint8_t WRITE_IDATA = 3;
inline constexpr uint8_t READ_SFR = 4;
inline constexpr uint8_t WRITE_SFR = 5;
inline constexpr uint8_t READ_XDATA = 6;
inline constexpr uint8_t WRITE_XDATA = 7;

// SFR addresses through which the monitor shows the program counter.
inline constexpr uint8_t PC_LOW = 0xFD;
inline constexpr uint8_t PC_HIGH = 0xF5;
} // namespace monitor

// Carries out one monitor command. Answers the reply's data byte (the byte read, the
// byte now stored, or 0 for leaving the monitor), or nothing for a command it does not
// know or whose length does not fit.
std::optional<uint8_t> runMonitorCommand(std::span<const uint8_t> command, mcs51::Core &core,
                                         RunControl &control);

} // namespace probe
