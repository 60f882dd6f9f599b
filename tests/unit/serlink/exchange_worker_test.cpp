// The open port's worker thread, woken per exchange, against a probe that answers at once,
// late (after the caller's wait, before the worker's) or never: every exchange that is not
// refused as busy must reach the line, so no wake-up may be lost.
#include "link_fixture.h"
#include "serlink/exchange.h"
#include "serlink/reply_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace serlink {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum class Answer { AtOnce, AtTheCallersTimeOut, Late, Never };

// Which exchanges are answered how: mostly at once, a few right at or after the caller's
// 500 ms, two never.
Answer answerFor(int exchange) {
    if (exchange == 30 || exchange == 75)
        return Answer::Never;
    if (exchange % 25 == 12)
        return Answer::AtTheCallersTimeOut;
    if (exchange % 25 == 20)
        return Answer::Late;
    return Answer::AtOnce;
}

std::chrono::milliseconds delayOf(Answer answer) {
    return answer == Answer::AtTheCallersTimeOut ? 500ms : answer == Answer::Late ? 700ms : 0ms;
}

// Plays the probe and the dispatcher: each request's reply is fed byte by byte from a
// thread of its own once its delay is over.
class DelayingProbe {
  public:
    DelayingProbe() : feeder_([this] { run(); }) { instance = this; }
    ~DelayingProbe() {
        {
            std::lock_guard guard(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        feeder_.join();
        instance = nullptr;
    }

    std::vector<int> Requests() {
        std::lock_guard guard(mutex_);
        return requests_;
    }

    static bool Send(const uint8_t *bytes, int length) {
        if (length != 6)
            return false;
        const int exchange = bytes[2];
        const Answer answer = answerFor(exchange);
        std::lock_guard guard(instance->mutex_);
        instance->requests_.push_back(exchange);
        if (answer != Answer::Never)
            instance->due_.emplace(Clock::now() + delayOf(answer),
                                   std::vector<uint8_t>{0x0F, 0xC1, bytes[2], 0x01,
                                                        static_cast<uint8_t>(bytes[2] ^ 0xA5),
                                                        0xFF});
        instance->changed_.notify_all();
        return true;
    }

  private:
    void run() {
        std::unique_lock guard(mutex_);
        for (;;) {
            if (stop_)
                return;
            if (due_.empty()) {
                changed_.wait(guard);
                continue;
            }
            auto next = due_.begin();
            if (changed_.wait_until(guard, next->first) == std::cv_status::no_timeout)
                continue;
            std::vector<uint8_t> reply = next->second;
            due_.erase(next);
            guard.unlock();
            for (uint8_t b : reply)
                FeedReplyByte(b, 3);
            guard.lock();
        }
    }

    static inline DelayingProbe *instance = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<Clock::time_point, std::vector<uint8_t>> due_;
    std::vector<int> requests_;
    bool stop_ = false;
    std::thread feeder_;
};

bool waitUntilIdle() {
    for (int i = 0; i < 4000 && Link_State().Busy.load(); ++i)
        std::this_thread::sleep_for(1ms);
    return Link_State().Busy.load() == 0;
}

class ExchangeWorker : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ResetLinkState();
        Exchange_SetSender(&DelayingProbe::Send);
        ASSERT_TRUE(Exchange_StartWorker());
    }
    // Other tests run exchanges on threads of their own, with senders of their own.
    void TearDown() override {
        waitUntilIdle();
        Exchange_StopWorker();
        Exchange_SetSender(nullptr);
    }

    test::MessageRecorder messages;
    DelayingProbe probe;
};

TEST_F(ExchangeWorker, EveryExchangeNotRefusedReachesTheLineThroughLateAndLostReplies) {
    constexpr int Exchanges = 100;
    std::vector<int> expectedRequests;
    for (int i = 0; i < Exchanges; ++i) {
        ASSERT_TRUE(waitUntilIdle()) << "exchange " << i - 1 << " never ended";
        const uint8_t request[] = {0x0F, 0x41, static_cast<uint8_t>(i), 0x01, 0x00, 0xFF};
        uint8_t data[8] = {};
        const bool answered = Exchange_Run(32, request, 6, 6, 1, data);
        expectedRequests.push_back(i);
        ASSERT_EQ(probe.Requests(), expectedRequests)
            << "the requests on the line after exchange " << i;
        const Answer answer = answerFor(i);
        if (answer == Answer::AtOnce) {
            EXPECT_TRUE(answered) << "exchange " << i;
            EXPECT_EQ(data[0], i ^ 0xA5) << "exchange " << i;
        } else if (answer != Answer::AtTheCallersTimeOut) {
            EXPECT_FALSE(answered) << "exchange " << i;
            // The worker waits on for its reply: the next call is refused and sends nothing.
            EXPECT_FALSE(Exchange_Run(32, request, 6, 6, 1, data));
            EXPECT_EQ(probe.Requests().size(), expectedRequests.size());
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
} // namespace serlink
