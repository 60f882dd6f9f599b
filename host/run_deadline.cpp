/*
 * Waits on its own thread for the run's end or the limit, and posts the stop message only when the
 * limit comes first.
 */
#include "host/run_deadline.h"

#include <chrono>

RunDeadline::RunDeadline(platform::WindowHandle window, uint32_t stopMessage, uint32_t seconds) {
    if (seconds == 0)
        return;
    watcher_ = std::thread([this, window, stopMessage, seconds] {
        std::unique_lock guard(lock_);
        if (ended_.wait_for(guard, std::chrono::seconds(seconds), [this] { return runEnded_; }))
            return;
        passed_ = true;
        platform::Ui_PostMessage(window, stopMessage, 0, 0);
    });
}

RunDeadline::~RunDeadline() {
    {
        std::lock_guard guard(lock_);
        runEnded_ = true;
    }
    // Without this wake-up the join would last until the limit passes.
    ended_.notify_one();
    if (watcher_.joinable())
        watcher_.join();
}
