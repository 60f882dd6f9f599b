/*
 * Wraps the link's command entry so that each call made through the installed table is timed and
 * appended to one list. Recorder_Install keeps one copy of the given table to forward calls to,
 * and hands the driver a second copy in which just the command entry is replaced. A benchmark
 * clears the list, reads Recorder_NowNs around its work and then picks out the records between the
 * two readings.
 */
#include "exchange_recorder.h"

#include <chrono>

namespace {

LinkEntryPoints inner{};
LinkEntryPoints recording{};
MarksReader readMarks = nullptr;
std::vector<ExchangeRecord> records;

bool recordedCommand(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                     int copyFlag, uint8_t *replyData) {
    ExchangeRecord record;
    record.Command = command;
    record.RequestLength = requestLength;
    record.ReplyLength = replyLength;
    record.StartNs = Recorder_NowNs();
    record.Answered =
        inner.Uart_ICE_Command(command, request, requestLength, replyLength, copyFlag, replyData);
    record.EndNs = Recorder_NowNs();
    // A refused call began no exchange: the marks are still the previous one's.
    if (readMarks && record.Answered)
        readMarks(record);
    // Appended after EndNs is taken, so the list's own cost stays outside the exchange's time.
    records.push_back(record);
    return record.Answered;
}

} // namespace

void Recorder_Install(const LinkEntryPoints &link, MarksReader marks) {
    inner = link;
    readMarks = marks;
    recording = link;
    recording.Uart_ICE_Command = recordedCommand;
    // Room set aside here, and kept by clear(), spares timed runs a reallocation up to 100,000
    // records.
    records.reserve(100'000);
    Link_UseEntryPoints(&recording);
}

void Recorder_Clear() { records.clear(); }

const std::vector<ExchangeRecord> &Recorder_Records() { return records; }

int64_t Recorder_NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
