// One guard for the host's calls: the refusal on entry and, on the way out, the rule by
// which a session ended during the call is closed, plus the report of a probe that did
// not answer.
#pragma once

#include "driver/driver_state.h"

#include <cstdint>

// FeatureFlags bits that admit accesses while the target runs.
constexpr uint32_t Feature_MemoryWhileRunning = 0x01;
constexpr uint32_t Feature_RegistersWhileRunning = 0x02;

// True when the session has ended, or the target runs and the feature bit is clear.
bool Export_Refuses(uint32_t featureBit);

// Starts a host request: forgets the unanswered exchanges of earlier ones.
void Export_Begin();
// Ends a host request: one output line when some exchange went unanswered, then the
// session-end rule.
void Export_End();
// The line alone, for calls that have no session-end rule.
void Export_ReportSilentProbe();

// Runs body() as a host request unless refused, in which case the refusal is answered.
template <typename Result, typename Body>
Result Export_Run(bool refused, Result refusal, Body body) {
    if (refused)
        return refusal;
    Export_Begin();
    const Result result = body();
    Export_End();
    return result;
}
