// Counters that the test and its helper processes share to see whether transactions overlap.
#pragma once

#include <windows.h>

#include <string>

struct TransactionProbe {
    LONG Inside;    // exchanges running right now, in any process
    LONG Overlaps;  // exchanges that began while another was running
    LONG Completed; // exchanges that ran to their end
};

// Set by a helper once it holds the claim, or once it has the library idle and loaded.
inline std::string HoldingEventName(const std::string &probeName) { return probeName + "_Holding"; }
inline std::string ReadyEventName(const std::string &probeName) { return probeName + "_Ready"; }
