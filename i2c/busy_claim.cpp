#include "busy_claim.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

bool TryClaim(uint8_t &busy) {
    uint8_t expected = 0;
    return std::atomic_ref<uint8_t>(busy).compare_exchange_strong(expected, 1,
                                                                  std::memory_order_acquire);
}

// Other holders are usually kept off by the lock; the byte is polled only while a process
// without it holds the bus, so the poll soon backs off to sleeping.
void WaitAndClaim(uint8_t &busy) {
    constexpr int YieldingPolls = 64;
    for (int polls = 0; !TryClaim(busy); ++polls) {
        if (polls < YieldingPolls) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

} // namespace

BusyClaim::BusyClaim(I2C_SharedBlock &block, BlockHost &host) : block_(block), host_(host) {
    const ClaimLock lock = host_.LockClaim();
    lockHeld_ = lock != ClaimLock::Unavailable;
    if (lock == ClaimLock::HeldAfterOwnerDied) {
        std::atomic_ref<uint8_t>(block_.busy).store(0, std::memory_order_relaxed);
    }
    WaitAndClaim(block_.busy);
}

BusyClaim::~BusyClaim() {
    std::atomic_ref<uint8_t>(block_.busy).store(0, std::memory_order_release);
    if (lockHeld_) {
        host_.UnlockClaim();
    }
}
