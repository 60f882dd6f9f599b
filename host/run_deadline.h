// A time limit on one run of the target: when it passes, the stop request goes to the host
// window as a Ctrl-C's does, so that a build server's job never hangs on a target that
// does not stop.
#pragma once

#include "platform/ui.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class RunDeadline {
  public:
    // No limit when seconds is 0.
    RunDeadline(platform::WindowHandle window, uint32_t stopMessage, uint32_t seconds);
    ~RunDeadline(); // the run has ended: the limit no longer applies
    RunDeadline(const RunDeadline &) = delete;
    RunDeadline &operator=(const RunDeadline &) = delete;

    bool Passed() const { return passed_; }

  private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool runEnded_ = false;
    std::atomic<bool> passed_{false};
    std::thread watcher_;
};
