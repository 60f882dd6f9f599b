#include "serlink/exchange_worker.h"

#include <atomic>

namespace serlink {

namespace {

// Long enough for an exchange in flight to run out its reply wait.
constexpr uint64_t StopWaitMs = 3100;

class Worker {
  public:
    // A library freed without Close_Port must not leave the thread in its unmapped code.
    ~Worker() {
        if (Stop())
            platform::Event_Destroy(wake_);
    }

    bool Start(platform::ThreadMain exchange) {
        if (thread_)
            return true;
        exchange_ = exchange;
        stopAsked_.store(0);
        platform::Event_Reset(wake_);
        running_.store(1);
        thread_ = platform::Thread_Start(main, this);
        if (!thread_)
            running_.store(0);
        return thread_ != nullptr;
    }

    // True when the thread has ended, or none ran.
    bool Stop() {
        if (!thread_)
            return true;
        stopAsked_.store(1);
        platform::Event_Set(wake_);
        uint64_t deadline = platform::Clock_Ms() + StopWaitMs;
        while (!HasEnded() && platform::Clock_Ms() < deadline)
            platform::Sleep_Ms(1);
        bool stopped = HasEnded();
        platform::Thread_Release(thread_);
        thread_ = nullptr;
        return stopped;
    }

    bool Wake() {
        if (!thread_ || !running_.load())
            return false;
        platform::Event_Set(wake_);
        return true;
    }

    // The flag is the handshake (at unload no thread can finish exiting); a thread the
    // system ended at process exit never clears it, but its handle tells.
    bool HasEnded() const {
        return thread_ && (running_.load() == 0 || platform::Thread_HasEnded(thread_));
    }

  private:
    static void main(void *self) { static_cast<Worker *>(self)->loop(); }

    void loop() {
        for (;;) {
            platform::Event_Wait(wake_, platform::WaitForever);
            // Reset before the exchange: the next wake comes only after the exchange has
            // cleared the busy flag, so none is lost.
            platform::Event_Reset(wake_);
            if (stopAsked_.load())
                break;
            exchange_(nullptr);
        }
        running_.store(0);
    }

    platform::Thread *thread_ = nullptr;
    platform::ThreadMain exchange_ = nullptr;
    platform::Event *wake_ = platform::Event_Create();
    std::atomic<int> running_{0};
    std::atomic<int> stopAsked_{0};
};

Worker &worker() {
    static Worker w;
    return w;
}

} // namespace

bool Worker_Start(platform::ThreadMain exchange) { return worker().Start(exchange); }
void Worker_Stop() { worker().Stop(); }
bool Worker_Wake() { return worker().Wake(); }
bool Worker_HasEnded() { return worker().HasEnded(); }

} // namespace serlink
