// What one span of a benchmark (a step, a go, a phase of a download) spent its time on,
// from the exchanges recorded inside it: the wire, the link's own work on either side of
// it, the turnaround beyond the wire (the pty both ways, the probe model, the monitor's
// wake-up), failed calls, the driver's pauses and the driver's own work between exchanges.
#pragma once

#include "exchange_recorder.h"

#include <vector>

struct SpanShares {
    int Exchanges = 0;
    int Refused = 0;    // calls refused at once as busy; each is followed by a 1 ms retry pause
    int Unanswered = 0; // calls that waited out the caller's 500 ms
    double TotalMs = 0;
    double WireMs = 0;         // the answered exchanges' bytes, both ways, at 10 bits a byte
    double LinkBeforeMs = 0;   // from the call to the request in the port's hands
    double TurnaroundMs = 0;   // from the write to the last reply byte, beyond the wire
    double LinkAfterMs = 0;    // from the last reply byte to the return
    double UnmarkedMs = 0;     // beyond the wire, for exchanges whose marks cannot be read
    double FailedMs = 0;       // refused and unanswered calls
    double PauseMs = 0;        // the driver's and the link's fixed pauses, as they took
    double PauseNominalMs = 0; // ... as asked for
    double BetweenMs = 0;      // the driver's own work between exchanges, retry pauses included
};

SpanShares Span_Measure(const std::vector<ExchangeRecord> &records, int64_t fromNs, int64_t toNs,
                        int baud);
// Prints the shares of the span whose total is the median, under the span's name.
void Span_Print(const char *name, const std::vector<SpanShares> &spans);
