#include "span_breakdown.h"

#include <algorithm>
#include <cstdio>

namespace {

// The pauses the driver and the link take: the release's 10 ms in the link, the settle
// after a halt (10 ms), the connect's 25 ms, the run loop's poll period (30 ms), the pause
// after a release (100 ms) and after an erase (500 ms). A gap between two exchanges at
// least as long as one of them is that pause and what the system added to it.
constexpr double PausesMs[] = {500, 100, 30, 25, 10};
constexpr double ShortestPauseMs = 10;
constexpr uint8_t ReleaseCommand = 49;
constexpr double ReleasePauseMs = 10;

double ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

double nominalPauseMs(double gapMs) {
    for (double pause : PausesMs)
        if (gapMs >= pause)
            return pause;
    return 0;
}

void addGap(SpanShares &span, double gapMs) {
    if (gapMs >= ShortestPauseMs) {
        span.PauseMs += gapMs;
        span.PauseNominalMs += nominalPauseMs(gapMs);
    } else {
        span.BetweenMs += gapMs;
    }
}

void addExchange(SpanShares &span, const ExchangeRecord &record, double byteMs) {
    const double totalMs = ms(record.EndNs - record.StartNs);
    ++span.Exchanges;
    if (!record.Answered) {
        ++(totalMs < 400 ? span.Refused : span.Unanswered);
        span.FailedMs += totalMs;
        return;
    }
    if (record.Command == ReleaseCommand) {
        // Answered by nothing: the request, then the link's own pause.
        const double wireMs = record.RequestLength * byteMs;
        span.WireMs += wireMs;
        span.PauseMs += totalMs - wireMs;
        span.PauseNominalMs += ReleasePauseMs;
        return;
    }
    const double wireMs = (record.RequestLength + record.ReplyLength) * byteMs;
    span.WireMs += wireMs;
    if (record.WrittenNs < 0 || record.LastByteNs < record.WrittenNs) {
        span.UnmarkedMs += totalMs - wireMs;
        return;
    }
    span.LinkBeforeMs += ms(record.WrittenNs);
    span.TurnaroundMs += ms(record.LastByteNs - record.WrittenNs) - wireMs;
    span.LinkAfterMs += totalMs - ms(record.LastByteNs);
}

// The span whose total is the median: its shares add up to its total.
const SpanShares &medianSpan(const std::vector<SpanShares> &spans) {
    std::vector<const SpanShares *> order;
    for (const SpanShares &span : spans)
        order.push_back(&span);
    std::sort(order.begin(), order.end(),
              [](const SpanShares *a, const SpanShares *b) { return a->TotalMs < b->TotalMs; });
    return *order[order.size() / 2];
}

} // namespace

SpanShares Span_Measure(const std::vector<ExchangeRecord> &records, int64_t fromNs, int64_t toNs,
                        int baud) {
    const double byteMs = 10 * 1e3 / baud;
    SpanShares span;
    span.TotalMs = ms(toNs - fromNs);
    int64_t free = fromNs;
    for (const ExchangeRecord &record : records) {
        if (record.StartNs < fromNs || record.EndNs > toNs)
            continue;
        addGap(span, ms(record.StartNs - free));
        addExchange(span, record, byteMs);
        free = record.EndNs;
    }
    addGap(span, ms(toNs - free));
    return span;
}

void Span_Print(const char *name, const std::vector<SpanShares> &spans) {
    if (spans.empty())
        return;
    const SpanShares &span = medianSpan(spans);
    std::printf("%s: where the time goes (the median of %zu): %d exchanges, %.2f ms in all\n", name,
                spans.size(), span.Exchanges, span.TotalMs);
    const struct {
        const char *Label;
        double Value;
    } rows[] = {
        {"wire (the frames' bytes at 10 bits a byte)", span.WireMs},
        {"the link before the write (wake-up, queueing, write)", span.LinkBeforeMs},
        {"turnaround beyond the wire (pty, qbsim, monitor wake-up)", span.TurnaroundMs},
        {"the link after the last reply byte (dispatcher, events)", span.LinkAfterMs},
        {"exchanges without marks, beyond the wire", span.UnmarkedMs},
        {"refused or unanswered calls", span.FailedMs},
        {"pauses as asked for (poll, settle, erase, release)", span.PauseNominalMs},
        {"  the same pauses as they took", span.PauseMs},
        {"the driver between exchanges", span.BetweenMs},
    };
    for (const auto &row : rows)
        if (row.Value != 0)
            std::printf("  %-58s %9.2f ms\n", row.Label, row.Value);
    const int answered = span.Exchanges - span.Refused - span.Unanswered;
    if (answered > 0)
        std::printf("  %-58s %6.0f us wire, %.0f us beyond it\n", "per answered exchange",
                    span.WireMs * 1e3 / answered,
                    (span.LinkBeforeMs + span.TurnaroundMs + span.LinkAfterMs + span.UnmarkedMs) *
                        1e3 / answered);
    if (span.Refused != 0 || span.Unanswered != 0)
        std::printf("  %-58s %4d refused, %d unanswered\n", "failed calls", span.Refused,
                    span.Unanswered);
}
