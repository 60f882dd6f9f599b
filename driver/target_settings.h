// The driver's three settings and the option text the host keeps them in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t OPT_ERASE = 0x100;
constexpr int32_t OPT_PROGRAM = 0x200;
constexpr int32_t OPT_VERIFY = 0x400;

struct TargetSettings {
    int32_t Port = 1; // 1 is "Com 1"
    int32_t Baud = 115200;
    int32_t Options = OPT_ERASE | OPT_PROGRAM | OPT_VERIFY;
};

// The rates the probe's link runs at, as the Target Setup dialog lists them.
constexpr std::array<int32_t, 17> TargetSettings_Rates{300,   600,   1200,  2400,  4800,  9600,
                                                       10473, 11520, 12800, 14400, 16457, 19200,
                                                       23040, 28800, 38400, 57600, 115200};

// The longest option text with its terminator: three signed 32-bit numbers.
constexpr size_t TargetOptions_TextSize = 48;

// Resets the settings to their defaults, then takes each -S, -B and -O number found in
// the text (null reads as empty).
void ParseTargetOptions(const char *text);
// Writes "-S%d -B%d -O%d" into a buffer of at least TargetOptions_TextSize bytes.
void FormatTargetOptions(char *buffer);
