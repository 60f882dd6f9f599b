#pragma once

#include "probe/probe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qbsim {

inline constexpr std::string_view kUartStdio = "stdio";

enum class MemorySpace { Iram, Sfr, Xram };

struct DumpRange {
    MemorySpace space;
    uint32_t start;
    uint32_t length;
};

struct Options {
    // Serving
    std::string linkPath;
    std::string devicePath;
    unsigned baud = 0;             // 0: bytes are not paced
    uint64_t clockHz = 12'000'000; // 0: the target runs as fast as the host allows
    bool trace = false;
    bool pacingReport = false; // lateness of paced bytes on standard error at exit
    std::string timelineFile;  // halts, runs and resets, one a line
    probe::ProbeOptions probe;
    // Both modes
    std::string hexFile;
    std::string flashOutFile; // the flash is written here when serving ends
    // The program's serial port: kUartStdio, a link to a pseudo-terminal of its own, or
    // empty (what it sends goes to standard output, nothing is received).
    std::string uart;
    // Batch mode
    bool batch = false;
    uint64_t maxInstructions = 100'000'000;
    std::vector<DumpRange> dumps;
};

struct ParsedCommandLine {
    std::optional<Options> options; // set when the command line was accepted
    bool help = false;
    std::string error;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string_view> &arguments);

std::string usageText();

} // namespace qbsim
