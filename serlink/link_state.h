// The command state of the one exchange a process can have in flight. The caller, the
// worker and the dispatcher threads share it without a lock, so every field is atomic and
// the two events hand the exchange over between them.
#pragma once

#include "platform/sys.h"

#include <atomic>
#include <cstdint>

namespace serlink {

constexpr uint8_t IdleCommand = 54;
constexpr int RequestCapacity = 256;
constexpr int ReceiveCapacity = 100;
constexpr int ReplyDataSize = 8;
constexpr int ReceiveClearedBytes = 20;

template <int N> class AtomicBytes {
  public:
    uint8_t Get(int i) const { return bytes_[i].load(std::memory_order_relaxed); }
    void Set(int i, uint8_t value) { bytes_[i].store(value, std::memory_order_relaxed); }
    void Clear(int count) {
        for (int i = 0; i < count; ++i)
            Set(i, 0);
    }
    static constexpr int Size = N;

  private:
    std::atomic<uint8_t> bytes_[N]{};
};

struct LinkState {
    LinkState();
    ~LinkState();

    std::atomic<int> PortOpen{0};
    std::atomic<uint8_t> CurrentCommand{0};
    AtomicBytes<RequestCapacity> Request;
    std::atomic<int> RequestLength{0};
    std::atomic<int> ExpectedReplyLength{0};
    std::atomic<int> CopyFlag{0};
    AtomicBytes<ReceiveCapacity> Receive;
    std::atomic<int> ReceivePosition{0};
    AtomicBytes<ReplyDataSize> ReplyData;
    std::atomic<uint8_t> Busy{0};
    std::atomic<int> StartWait{1};
    platform::Event *Done;
    platform::Event *Reply;
    platform::Lock *CommandLock;
};

LinkState &Link_State();

} // namespace serlink
