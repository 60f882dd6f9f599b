// What a run prints reaches the editor while the target runs, not when the run ends: the run
// blocks the thread that called the driver, so another thread sends it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dap {

// Calls send every few tens of milliseconds on a thread of its own while it lives.
class LiveOutput {
  public:
    explicit LiveOutput(std::function<void()> send);
    ~LiveOutput();
    LiveOutput(const LiveOutput &) = delete;
    LiveOutput &operator=(const LiveOutput &) = delete;

  private:
    std::function<void()> send_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace dap
