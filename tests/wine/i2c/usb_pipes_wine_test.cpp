// The USB channel's pipes under wine64, against a stand-in bridge made of named pipes: one
// that answers, and one that takes nothing and says nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "bridge_state.h"
#include "qb_i2c.h"
#include "usb_pipes.h"
#include "win32_block_host.h"

namespace {

// Limit given to each UsbPipes here. Silent cases have to wait it out, so it is short, yet it
// stays 300 times below the hang limit, so a slow machine is not taken for a hang.
constexpr DWORD TestTransferLimitMs = 100;
// Far beyond any transfer limit: only a transfer that is never given up gets here.
constexpr DWORD HangLimitMs = 30000;

// Must run inside a test, because current_test_info() is null outside one. Process id and test
// name keep concurrent runs and successive tests apart; for a parameterized test the name also
// carries the case, as in TransferFailsAtItsLimit/WritePacket.
std::string UniqueName(const char *what) {
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return "QbUsbPipesTest_" + std::to_string(GetCurrentProcessId()) + "_" + test->name() + "_" +
           what;
}

// The device side of one pipe. A silent bridge has no buffer: a write waits for a reader
// that never comes, and a read for an answer that is never written.
class DevicePipe {
  public:
    // ConnectNamedPipe is not needed: a client can open the instance as soon as it exists. Send
    // and Receive work only once a client has opened the pipe.
    DevicePipe(const std::string &path, DWORD bufferSize)
        : handle_(CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   bufferSize, bufferSize, 0, nullptr)) {}
    ~DevicePipe() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    DevicePipe(const DevicePipe &) = delete;
    DevicePipe &operator=(const DevicePipe &) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Blocks until the pipe takes the bytes. With a zero buffer that means until a reader arrives,
    // so a reader on the same thread would come too late.
    bool Send(const std::vector<uint8_t> &bytes) {
        DWORD written = 0;
        return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) &&
               written == bytes.size();
    }

    // Blocks until something arrives, then returns what one read delivered, perhaps fewer than
    // count bytes. A failed read gives an empty vector, so it cannot pass for a packet of zeros.
    std::vector<uint8_t> Receive(size_t count) {
        std::vector<uint8_t> bytes(count);
        DWORD read = 0;
        if (!ReadFile(handle_, bytes.data(), static_cast<DWORD>(count), &read, nullptr)) {
            read = 0;
        }
        bytes.resize(read);
        return bytes;
    }

  private:
    HANDLE handle_;
};

// A bridge's two pipes under a device path of their own.
class StandInBridge {
  public:
    // The device path ends in a backslash and the pipe names are appended to it as they are. The
    // host writes to PIPE00 and reads from PIPE01.
    explicit StandInBridge(DWORD bufferSize)
        : devicePath_("\\\\.\\pipe\\" + UniqueName("Bridge") + "\\"),
          written_(devicePath_ + "PIPE00", bufferSize),
          answers_(devicePath_ + "PIPE01", bufferSize) {}

    bool Valid() const { return written_.Valid() && answers_.Valid(); }
    const std::string &DevicePath() const { return devicePath_; }
    DevicePipe &Written() { return written_; }
    DevicePipe &Answers() { return answers_; }

  private:
    // Must stay declared before the two pipes: members are built in declaration order, and both
    // pipe names are made from it.
    std::string devicePath_;
    DevicePipe written_;
    DevicePipe answers_;
};

// Holds a whole 65-byte answer, so a test can send it before anything reads, all on one thread.
constexpr DWORD AnsweringBufferSize = 4096;
constexpr DWORD SilentBufferSize = 0;

// Runs work on a thread of its own; false when it has not ended within the limit.
bool EndsWithin(DWORD limitMs, std::function<void()> work) {
    // The thread gets a pointer to the parameter in this frame. That holds because the function
    // returns only after the thread has ended; otherwise the process is terminated.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID context) -> DWORD {
            (*static_cast<std::function<void()> *>(context))();
            return 0;
        },
        &work, 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    const bool ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
    if (!ended) {
        // The transfer still holds the work's frame: the process cannot go on safely.
        ADD_FAILURE() << "no end within " << limitMs << " ms";
        // Runs no destructors, so nothing waits for the stuck transfer or frees memory that it may
        // still write to.
        TerminateProcess(GetCurrentProcess(), 1);
    }
    CloseHandle(thread);
    return ended;
}

TEST(UsbPipesOnWine, PacketsReachAnAnsweringBridgeAndItsAnswersComeBack) {
    StandInBridge bridge(AnsweringBufferSize);
    ASSERT_TRUE(bridge.Valid());
    UsbPipes pipes(TestTransferLimitMs);
    pipes.SetDevicePath(bridge.DevicePath());
    ASSERT_TRUE(pipes.Open());

    // Bytes 0x80 to 0xBF, all different, so a lost, repeated or moved byte shows in the
    // comparison.
    std::vector<uint8_t> packet(64);
    for (size_t i = 0; i < packet.size(); ++i) {
        packet[i] = static_cast<uint8_t>(0x80 + i);
    }
    // 64 bytes of data and one status byte in a single send. The two reads below must split the
    // stream at 64, which leaves 0xC3 for the status.
    std::vector<uint8_t> answer(65, 0);
    answer[1] = 0x5A;
    answer[64] = 0xC3;
    ASSERT_TRUE(bridge.Answers().Send(answer));

    EXPECT_TRUE(pipes.Write(packet.data(), packet.size()));
    EXPECT_EQ(bridge.Written().Receive(64), packet);
    // Filled with 0xEE because the answer is mostly zeros: a cell the read skipped would stand
    // out.
    std::vector<uint8_t> reply(64, 0xEE);
    uint8_t status = 0;
    EXPECT_TRUE(pipes.Read(reply.data(), reply.size()));
    EXPECT_TRUE(pipes.Read(&status, 1));
    EXPECT_EQ(reply, std::vector<uint8_t>(answer.begin(), answer.begin() + 64));
    EXPECT_EQ(status, 0xC3);
}

TEST(UsbPipesOnWine, PipesThatAreNotThereDoNotOpen) {
    StandInBridge bridge(AnsweringBufferSize);
    ASSERT_TRUE(bridge.Valid());
    UsbPipes pipes(TestTransferLimitMs);
    // The bridge exists, but nothing was created under this longer path, so opening must fail, and
    // so must a read afterwards.
    pipes.SetDevicePath(bridge.DevicePath() + "Elsewhere\\");
    EXPECT_FALSE(pipes.Open());
    uint8_t byte = 0;
    EXPECT_FALSE(pipes.Read(&byte, 1));
}

struct SilentCase {
    const char *Name;
    bool Writing;
    size_t Count;
};

// Found by GoogleTest through the argument's namespace; it prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const SilentCase &c, std::ostream *out) { *out << c.Name; }

class SilentBridge : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentBridge, TransferFailsAtItsLimit) {
    const SilentCase &c = GetParam();
    StandInBridge bridge(SilentBufferSize);
    ASSERT_TRUE(bridge.Valid());
    UsbPipes pipes(TestTransferLimitMs);
    pipes.SetDevicePath(bridge.DevicePath());
    ASSERT_TRUE(pipes.Open());

    // Neither a failed write nor a failed read may change the buffer, so the fill must still be
    // there at the end.
    std::vector<uint8_t> buffer(c.Count, 0xEE);
    // Starts as true, so only a transfer that really returned false passes.
    bool result = true;
    ASSERT_TRUE(EndsWithin(HangLimitMs, [&] {
        result = c.Writing ? pipes.Write(buffer.data(), buffer.size())
                           : pipes.Read(buffer.data(), buffer.size());
    }));
    EXPECT_FALSE(result);
    EXPECT_EQ(buffer, std::vector<uint8_t>(c.Count, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Transfers, SilentBridge,
                         ::testing::Values(SilentCase{"WritePacket", true, 64},
                                           SilentCase{"ReadPacket", false, 64},
                                           SilentCase{"ReadStatus", false, 1}),
                         [](const auto &info) { return std::string(info.param.Name); });

// A read given up must not linger and swallow what the bridge says next.
TEST(UsbPipesOnWine, AReadGivenUpLeavesTheNextAnswerToTheNextRead) {
    // The buffer matters here: with none, Send would wait for a read that this same thread starts
    // only afterwards.
    StandInBridge bridge(AnsweringBufferSize);
    ASSERT_TRUE(bridge.Valid());
    UsbPipes pipes(TestTransferLimitMs);
    pipes.SetDevicePath(bridge.DevicePath());
    ASSERT_TRUE(pipes.Open());

    uint8_t byte = 0xEE;
    ASSERT_TRUE(EndsWithin(HangLimitMs, [&] { EXPECT_FALSE(pipes.Read(&byte, 1)); }));
    // Were the first read still pending, it would take this single byte and the second read would
    // run into its limit.
    ASSERT_TRUE(bridge.Answers().Send({0x5A}));
    EXPECT_TRUE(pipes.Read(&byte, 1));
    EXPECT_EQ(byte, 0x5A);
}

// The bridge's operations, through the channel's seam, over pipes that never answer.
class PipeBridge final : public UsbBridge {
  public:
    explicit PipeBridge(const std::string &devicePath) : pipes_(TestTransferLimitMs) {
        pipes_.SetDevicePath(devicePath);
    }
    // The path is fixed at construction, so there is nothing to search for or release; only the
    // pipe operations do real work.
    bool Find() override { return true; }
    void Release() override {}
    bool OpenPipes() override { return pipes_.Open(); }
    bool WritePacket(const UsbPacket &packet) override {
        return pipes_.Write(packet.data(), packet.size());
    }
    bool Read(uint8_t *buffer, size_t count) override { return pipes_.Read(buffer, count); }
    void ClosePipes() override { pipes_.Close(); }

  private:
    UsbPipes pipes_;
};

struct OperationCase {
    const char *Name;
    DWORD BridgeBuffer; // silent: takes nothing; answering size: takes packets, answers nothing
    std::function<uint8_t()> Run;
    uint8_t Result;
};

void PrintTo(const OperationCase &c, std::ostream *out) { *out << c.Name; }

// At namespace scope because the Run functions take no arguments. Its size matches the count of 3
// in ReadTransaction.
uint8_t g_readBuffer[3];

// Each operation meets a bridge that never answers on pipes of its own, so each waits out
// a limit.
class SilentBridgeOperation : public ::testing::TestWithParam<OperationCase> {
  protected:
    // Hands over the addresses of fixture members, so they must outlive the attachment; TearDown
    // unloads before they are destroyed.
    void SetUp() override {
        ASSERT_TRUE(bridge_.Valid());
        Bridge_Attach({nullptr, &usb_, &block_});
        ASSERT_EQ(I2C_Init(1, 0, 0), 1);
    }
    void TearDown() override { Bridge_Unload(); }

  private:
    // The order of these members matters: usb_ takes its path from bridge_, and block_ is built
    // from the two names above it.
    StandInBridge bridge_{GetParam().BridgeBuffer};
    PipeBridge usb_{bridge_.DevicePath()};
    std::string blockName_ = UniqueName("Block");
    std::string lockName_ = UniqueName("Lock");
    Win32BlockHost block_{blockName_.c_str(), lockName_.c_str()};
};

TEST_P(SilentBridgeOperation, FailsInsteadOfHanging) {
    const OperationCase &c = GetParam();
    // Non-zero fill, so zeros found after a read can only come from the call itself.
    std::fill(std::begin(g_readBuffer), std::end(g_readBuffer), uint8_t{0x77});
    uint8_t result = 0xEE;
    ASSERT_TRUE(EndsWithin(HangLimitMs, [&] { result = c.Run(); }));
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Bridge().Block->busy, 0) << "the claim is given up";
}

constexpr uint8_t Address[] = {0xA0, 0x10};

uint8_t WriteTransaction() { return I2C_Exec_Command(0, Address, 2, 0, nullptr); }

// Nothing read: the caller's cells hold zeros.
uint8_t ReadTransaction() {
    // A cell that is not zero turns the result into 0xBB. If the call returned 0 but left 0x77
    // behind, the comparison with the expected 0 would still fail.
    const uint8_t result = I2C_Exec_Command(1, Address, 2, 3, g_readBuffer);
    const bool zeroed = g_readBuffer[0] == 0 && g_readBuffer[1] == 0 && g_readBuffer[2] == 0;
    return zeroed ? result : uint8_t{0xBB};
}

uint8_t SendByte() { return I2C_SendByte(0xA5); }
uint8_t ReadByte() { return I2C_ReadByte(); }

// Supplies a fixed 0 to fit the table, so this case checks only that the call ends and the claim
// is given up.
uint8_t Start() {
    I2C_Start();
    return 0;
}

// With the silent buffer an operation already stalls on its first packet. The Mute cases let
// packets into the 4096-byte buffer, so the wait moves to the read of the answer.
INSTANTIATE_TEST_SUITE_P(
    Operations, SilentBridgeOperation,
    ::testing::Values(OperationCase{"WriteTransaction", SilentBufferSize, WriteTransaction, 0},
                      OperationCase{"ReadTransaction", SilentBufferSize, ReadTransaction, 0},
                      OperationCase{"SendByte", SilentBufferSize, SendByte, 0},
                      OperationCase{"ReadByte", SilentBufferSize, ReadByte, 0},
                      OperationCase{"Start", SilentBufferSize, Start, 0},
                      OperationCase{"MuteWriteTransaction", AnsweringBufferSize, WriteTransaction,
                                    0},
                      OperationCase{"MuteReadTransaction", AnsweringBufferSize, ReadTransaction, 0},
                      OperationCase{"MuteReadByte", AnsweringBufferSize, ReadByte, 0}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
