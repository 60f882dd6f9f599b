/*
 * Keeps one atomic timestamp per exchange step in a static table, so that threads can note steps
 * without a lock. Marks_Begin zeroes the table and stamps the start, and zero from then on means
 * "not reached". Marks_SinceStart subtracts the start from a mark.
 */
#include "serlink/exchange_marks.h"

#include <atomic>
#include <chrono>

namespace serlink {

namespace {

constexpr int MarkCount = static_cast<int>(ExchangeMark::Count);
std::atomic<int64_t> marks[MarkCount];

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<int64_t> &slot(ExchangeMark mark) { return marks[static_cast<int>(mark)]; }

} // namespace

void Marks_Begin() {
    for (std::atomic<int64_t> &mark : marks)
        mark.store(0, std::memory_order_relaxed);
    slot(ExchangeMark::CallerStart).store(nowNs(), std::memory_order_relaxed);
}

void Marks_Note(ExchangeMark mark) {
    const int64_t now = nowNs();
    // The swap succeeds only while the slot is zero, so later bytes keep the first one's time;
    // other marks take the latest note.
    if (mark == ExchangeMark::FirstReplyByte) {
        int64_t unset = 0;
        slot(mark).compare_exchange_strong(unset, now, std::memory_order_relaxed);
        return;
    }
    slot(mark).store(now, std::memory_order_relaxed);
}

int64_t Marks_SinceStart(ExchangeMark mark) {
    const int64_t at = slot(mark).load(std::memory_order_relaxed);
    return at == 0 ? -1 : at - slot(ExchangeMark::CallerStart).load(std::memory_order_relaxed);
}

} // namespace serlink
