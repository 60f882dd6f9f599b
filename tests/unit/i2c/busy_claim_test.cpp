// The busy claim between threads, with the lock, without it, and after a holder died.
#include "busy_claim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_block_host.h"

namespace {

using namespace std::chrono_literals;

// A claim lock shared by threads, standing in for the named mutex between processes.
class ThreadLockHost final : public BlockHost {
  public:
    explicit ThreadLockHost(bool available) : available_(available) {}
    I2C_SharedBlock *Open() override { return nullptr; }
    void Close() override {}
    ClaimLock LockClaim() override {
        if (!available_) {
            return ClaimLock::Unavailable;
        }
        mutex_.lock();
        return ClaimLock::Held;
    }
    void UnlockClaim() override { mutex_.unlock(); }

  private:
    bool available_;
    std::mutex mutex_;
};

class BusyClaimThreads : public ::testing::TestWithParam<bool> {};

TEST_P(BusyClaimThreads, NeverLetTwoHoldersOverlap) {
    ThreadLockHost host(GetParam());
    I2C_SharedBlock block{};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int completed = 0; // guarded by the claim alone

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                BusyClaim claim(block, host);
                if (inside.fetch_add(1) != 0) {
                    ++overlaps;
                }
                ++completed;
                std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(completed, 800);
    EXPECT_EQ(block.busy, 0);
}

INSTANTIATE_TEST_SUITE_P(LockAvailable, BusyClaimThreads, ::testing::Bool());

// Claims on another thread; if the claim never comes, frees the byte itself so that the
// waiting thread ends, and reports the hang.
bool ClaimsWithin(I2C_SharedBlock &block, BlockHost &host, std::chrono::milliseconds limit) {
    auto claimed = std::async(std::launch::async, [&] { BusyClaim claim(block, host); });
    if (claimed.wait_for(limit) == std::future_status::ready) {
        return true;
    }
    std::atomic_ref<uint8_t>(block.busy).store(0);
    claimed.wait();
    return false;
}

TEST(BusyClaim, FreesTheByteOfAHolderThatDied) {
    FakeBlockHost host;
    host.NextLock = ClaimLock::HeldAfterOwnerDied;
    I2C_SharedBlock block{};
    block.busy = 1; // left by a process that ended mid-transaction

    EXPECT_TRUE(ClaimsWithin(block, host, 10s));
    EXPECT_EQ(block.busy, 0);
    EXPECT_EQ(host.Unlocks, 1);
}

TEST(BusyClaim, WaitsForAHolderThatKeepsNoLock) {
    FakeBlockHost host;
    I2C_SharedBlock block{};
    block.busy = 1; // held by a process that claims the byte alone

    std::thread holder([&] {
        std::this_thread::sleep_for(50ms);
        std::atomic_ref<uint8_t>(block.busy).store(0);
    });
    auto claimed = std::async(std::launch::async, [&] {
        BusyClaim claim(block, host);
        return std::atomic_ref<uint8_t>(block.busy).load();
    });
    ASSERT_EQ(claimed.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(claimed.get(), 1) << "the byte is held during the claim";
    holder.join();
    EXPECT_EQ(block.busy, 0);
}

} // namespace
