#include "host/dap/live_output.h"

#include <chrono>

namespace dap {

namespace {

// Often enough that a line shows as it is printed, seldom enough to cost nothing.
constexpr std::chrono::milliseconds SendInterval{50};

} // namespace

LiveOutput::LiveOutput(std::function<void()> send) : send_(std::move(send)) {
    thread_ = std::thread([this] {
        std::unique_lock hold(lock_);
        while (!wake_.wait_for(hold, SendInterval, [this] { return ending_; })) {
            hold.unlock();
            send_();
            hold.lock();
        }
    });
}

LiveOutput::~LiveOutput() {
    {
        std::lock_guard hold(lock_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

} // namespace dap
