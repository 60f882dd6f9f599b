/*
 * Runs request and reply exchanges against a probe played in memory, with a real log file in a
 * temporary directory. Exchange_Run hands the request to the installed sender, which queues the
 * next scripted reply, and a feeder thread passes that to the reply rules while the caller waits.
 * A reply must therefore be scripted before the call that is to receive it. The worker can outlast
 * the call, so tests that read the log first wait for the link to go idle. Link state, sender and
 * current directory belong to the whole process, so two of these tests cannot share it at the same
 * time.
 */
#include "link_fixture.h"
#include "serlink/exchange.h"
#include "serlink/ice_log.h"
#include "serlink/reply_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace serlink {
namespace {

using Bytes = std::vector<uint8_t>;

// Plays the probe and the dispatcher thread: answers each request with the next
// scripted reply, fed byte by byte from a thread of its own.
class ScriptedProbe {
  public:
    ScriptedProbe() : feeder_([this] { run(); }) { instance = this; }
    ~ScriptedProbe() {
        {
            std::lock_guard guard(mutex_);
            stop_ = true;
        }
        // Wake the feeder out of its wait and join it before clearing instance and destroying the
        // queues it uses. Bytes still in wire_ are dropped, because run() looks at stop_ first.
        changed_.notify_all();
        feeder_.join();
        instance = nullptr;
    }

    void Answer(Bytes reply) {
        std::lock_guard guard(mutex_);
        script_.push_back(std::move(reply));
    }
    std::vector<Bytes> Requests() {
        std::lock_guard guard(mutex_);
        return requests_;
    }
    // The sender is a plain function, so it finds its probe through instance. With an empty script
    // the request is still recorded and reported as sent, but no reply follows.
    static bool Send(const uint8_t *bytes, int length) {
        std::lock_guard guard(instance->mutex_);
        instance->requests_.emplace_back(bytes, bytes + length);
        if (!instance->script_.empty()) {
            for (uint8_t b : instance->script_.front())
                instance->wire_.push_back(b);
            instance->script_.pop_front();
        }
        instance->changed_.notify_all();
        return true;
    }

  private:
    void run() {
        std::unique_lock guard(mutex_);
        for (;;) {
            changed_.wait(guard, [this] { return stop_ || !wire_.empty(); });
            if (stop_)
                return;
            uint8_t b = wire_.front();
            wire_.pop_front();
            // Feed without the lock, so that Send and Requests can go on while the reply rules
            // handle the byte. Taking the byte off wire_ first keeps the order intact.
            guard.unlock();
            FeedReplyByte(b, 3);
            guard.lock();
        }
    }

    static inline ScriptedProbe *instance = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Bytes> script_;
    std::deque<uint8_t> wire_;
    std::vector<Bytes> requests_;
    bool stop_ = false;
    // Declared last so that the mutex, the condition variable and the queues exist before the
    // thread that uses them starts.
    std::thread feeder_;
};

class Exchange : public ::testing::Test {
  protected:
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/serlink-exchange-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Must come before Log_Open: the log is created in the current directory, and LogText
        // looks for it in dir_.
        std::filesystem::current_path(dir_);
        test::ResetLinkState();
        Exchange_SetSender(&ScriptedProbe::Send);
        ASSERT_TRUE(Log_Open());
    }
    void TearDown() override {
        // The worker may still be logging or waiting for a reply, so let it finish before the log,
        // the sender and the directory go away.
        WaitUntilIdle();
        Log_Close();
        Exchange_SetSender(nullptr);
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }

    // Waits up to 500 rounds of 10 ms, about five seconds. A failed assertion here leaves only
    // this function; the calling test carries on.
    static void WaitUntilIdle() {
        for (int i = 0; i < 500 && Link_State().Busy.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Link_State().Busy.load(), 0) << "worker never ended";
    }
    std::string LogText() {
        std::ifstream in(dir_ / "icelog.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::MessageRecorder messages;
    // Declared after messages and so destroyed first: the feeder is joined while the recorder
    // still receives message boxes.
    ScriptedProbe probe;
    std::filesystem::path oldDir_, dir_;
};

const Bytes ReadCtl = {0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};

TEST_F(Exchange, ReturnsReplyDataAndLogsFrame) {
    // The leading 0x55 and 0xAA come before the start byte 0x0F and are dropped, so the expected
    // log begins at 0F.
    probe.Answer({0x55, 0xAA, 0x0F, 0xC1, 0x20, 0x01, 0x08, 0xFF});
    uint8_t data[8] = {};
    ASSERT_TRUE(Exchange_Run(30, ReadCtl.data(), 6, 6, 1, data));
    EXPECT_EQ(data[0], 0x08);
    EXPECT_EQ(probe.Requests(), std::vector<Bytes>{ReadCtl});
    WaitUntilIdle();
    EXPECT_EQ(LogText(), " 0F C1 20 01 08 FF\n");
}

TEST_F(Exchange, UnansweredCallTimesOutWhileWorkerKeepsLinkBusy) {
    uint8_t data[8];
    std::fill(std::begin(data), std::end(data), 0xEE);
    // Known contents 1 to 8 in the shared area, against 0xEE in the caller's buffer, show that the
    // timed-out call still copied all eight bytes.
    for (int i = 0; i < ReplyDataSize; ++i)
        Link_State().ReplyData.Set(i, static_cast<uint8_t>(i + 1));
    probe.Answer({0x0F, 0xC1, 0x20}); // cut short
    EXPECT_FALSE(Exchange_Run(30, ReadCtl.data(), 6, 6, 1, data));
    // The data area goes back to the caller even after a time-out.
    EXPECT_EQ(Bytes(data, data + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // The worker waits on: further calls are refused at once and send nothing.
    EXPECT_FALSE(Exchange_Run(30, ReadCtl.data(), 6, 6, 1, data));
    EXPECT_EQ(probe.Requests().size(), 1u);

    WaitUntilIdle();
    // The worker logged what it had and closed the log: later traffic is not logged.
    EXPECT_EQ(LogText(), " 0F C1 20\n");
    probe.Answer({0x0F, 0xC1, 0x20, 0x01, 0x09, 0xFF});
    EXPECT_TRUE(Exchange_Run(30, ReadCtl.data(), 6, 6, 1, data));
    EXPECT_EQ(data[0], 0x09);
    WaitUntilIdle();
    EXPECT_EQ(LogText(), " 0F C1 20\n");
}

TEST_F(Exchange, RefusedConnectReplyShowsMessageAndTimesOut) {
    probe.Answer({0x0F, 0x80, 0x00, 0x01, 0xFF, 0x00});
    // The reply scripted above ends in 0x00 where an accepted one has 0xFF. The message box
    // appears, but the call still fails by running out its wait.
    const Bytes connect = {0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF};
    EXPECT_FALSE(Exchange_Run(23, connect.data(), 6, 6, 0, nullptr));
    EXPECT_EQ(test::MessageRecorder::Texts(),
              std::vector<std::string>{"Please reset MCU and try again!"});
}

TEST_F(Exchange, ReleaseNeedsNoReplyAndLogsBytesInLowerCase) {
    probe.Answer({0xAB});
    const Bytes release = {0x0F, 0x40, 0x20, 0x01, 0x00, 0xFF};
    EXPECT_TRUE(Exchange_Run(ReleaseCommand, release.data(), 6, 6, 0, nullptr));
    WaitUntilIdle();
    // 0xAB cannot start a reply, so it is refused before the rule sees it.
    EXPECT_EQ(LogText(), "");
    // Now 0x0F opens the reply, so 0xAB after it is collected too, and both reach the log, without
    // a line end.
    probe.Answer({0x0F, 0xAB});
    EXPECT_TRUE(Exchange_Run(ReleaseCommand, release.data(), 6, 6, 0, nullptr));
    WaitUntilIdle();
    EXPECT_EQ(LogText(), " 0f ab");
}

TEST_F(Exchange, RefusesWithoutOpenPortOrOversizedRequest) {
    uint8_t data[8] = {0x77};
    Bytes huge(RequestCapacity + 1, 0x0F);
    EXPECT_FALSE(Exchange_Run(30, huge.data(), static_cast<int>(huge.size()), 6, 1, data));
    Link_State().PortOpen.store(0);
    EXPECT_FALSE(Exchange_Run(30, ReadCtl.data(), 6, 6, 1, data));
    EXPECT_TRUE(probe.Requests().empty());
    // A refused call leaves the caller's buffer alone, unlike one that times out.
    EXPECT_EQ(data[0], 0x77);
}

TEST_F(Exchange, ReadReplyDataGivesBreakpointHighThenLowAndAtMostEight) {
    probe.Answer({0x0F, 0xC0, 0x10, 0x02, 0x1F, 0xE0, 0xFF});
    const Bytes readBp = {0x0F, 0x40, 0x10, 0x02, 0x00, 0xFF};
    ASSERT_TRUE(Exchange_Run(28, readBp.data(), 6, 7, 0, nullptr));
    uint8_t out[12];
    std::fill(std::begin(out), std::end(out), 0xEE);
    Exchange_ReadReplyData(out, 2);
    EXPECT_EQ(out[0], 0x1F);
    EXPECT_EQ(out[1], 0xE0);
    // Asking for 12 bytes still copies no more than eight, so index 8 keeps its 0xEE filler.
    Exchange_ReadReplyData(out, 12);
    EXPECT_EQ(out[8], 0xEE); // nothing beyond the eight-byte area
}

} // namespace
} // namespace serlink
