// The emulator operations through the real link library, over a pseudo-terminal, to the
// simulated probe.
#include "simulated_probe.h"

#include "driver/ice/ice.h"
#include "driver/ice/link_binding.h"
#include "platform/sys.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The port number picks the environment variable that the tests point at a probe: 3 gives
// SERLINK_COM3. ReconnectsToAnotherPortWithTheSameBinding also takes Port + 1.
constexpr int Port = 3;
constexpr int Baud = 115200;

std::vector<std::string> shown;

// Joins caption and text with a bar so that a test can compare both as one string, and answers OK
// at once so that no test waits for a user.
int recordMessage(const char *caption, const char *text, unsigned /*style*/) {
    shown.push_back(std::string(caption) + "|" + text);
    return platform::MsgBox_AnswerOk;
}

// Each test in its own folder: the link writes its log into the current one.
class IceOverPty : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ice-pty-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        shown.clear();
        platform::Ui_SetMessageSink(recordMessage);
        // These two are globals that outlive a test. Cleared here, a later check such as LinkOpen
        // being 1 can only be met by what the present test did.
        LinkOpen = 0;
        ChipStatus = 0;
    }

    void TearDown() override {
        // The port is closed while the probe still runs, since probe_ is destroyed with the
        // fixture, after TearDown. The entry is compared with null first because it is called
        // through a pointer.
        if (Link_Entry().Close_Port != nullptr)
            Link_Entry().Close_Port();
        platform::Ui_SetMessageSink(nullptr);
        // Step out of the folder before deleting it, so that the process is not left in a
        // directory that is gone.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Starts the probe and maps the link's COM port to it.
    void Serve(const std::vector<std::string> &options) {
        probe_ = std::make_unique<SimulatedProbe>(options);
        ASSERT_FALSE(probe_->Device().empty()) << "qbsim did not start";
        // The last argument, 1, overwrites the value that an earlier test in this process may have
        // set for the same port.
        setenv(("SERLINK_COM" + std::to_string(Port)).c_str(), probe_->Device().c_str(), 1);
    }

    void Connect(const std::vector<std::string> &options = {}) {
        Serve(options);
        ASSERT_TRUE(ICE_Init(Port, Baud));
        ASSERT_TRUE(shown.empty());
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::unique_ptr<SimulatedProbe> probe_;
};

TEST_F(IceOverPty, ConnectsAndLeavesTheChipHaltedWithoutBreakpoints) {
    Connect();
    EXPECT_EQ(LinkOpen, 1);
    EXPECT_NE(ChipStatus & ChipStatus_Expected, 0);
    EXPECT_TRUE(ICE_IsEnterICE());
    EXPECT_EQ(ICE_FindBP(0x0800), ICE_NoSlot);
    EXPECT_TRUE(ICE_ReleaseTarget());
}

TEST_F(IceOverPty, DataMemoriesAndTheAccumulatorRoundTrip) {
    Connect();
    ICE_WriteMem("XDATA", 0x1234, 0x5A);
    EXPECT_EQ(ICE_ReadMem("XDATA", 0x1234), 0x5A);
    // On an 8051, addresses from 0x80 up mean upper RAM when reached indirectly and special
    // function registers when reached directly, so 0x90 also tells the two spaces apart.
    ICE_WriteMem("IDATA", 0x90, 0xC3);
    EXPECT_EQ(ICE_ReadMem("IDATA", 0x90), 0xC3);
    ICE_WriteMem("SFR", 0xF0, 0x3C); // B
    EXPECT_EQ(ICE_ReadMem("SFR", 0xF0), 0x3C);

    // SFR 0x81 is the stack pointer. The test expects the accumulator, SFR 0xE0, to be held in
    // internal memory five bytes below it: with a stack pointer of 0x20, the value written shows
    // at 0x1B.
    const uint8_t sp = ICE_ReadMem("SFR", 0x81);
    ICE_WriteMem("SFR", 0xE0, 0xA7);
    // The subtraction is done in int, and the cast brings the result back to a byte address.
    EXPECT_EQ(ICE_ReadMem("IDATA", static_cast<uint8_t>(sp - 5)), 0xA7);
    EXPECT_EQ(ICE_ReadMem("SFR", 0xE0), 0xA7);
}

TEST_F(IceOverPty, ProgramCounterRoundTrips) {
    Connect({"--start", "halted"});
    EXPECT_TRUE(ICE_WritePC(0x0123));
    EXPECT_EQ(ICE_ReadPC(), 0x0123);
}

TEST_F(IceOverPty, BreakpointsTakeFreeSlotsAndClear) {
    Connect();
    EXPECT_TRUE(ICE_SetBP(0x0200));
    EXPECT_TRUE(ICE_SetBP(0x0300));
    // Slots count from 0 and fill in order, so the second breakpoint is found in slot 1.
    EXPECT_EQ(ICE_FindBP(0x0300), 1);
    EXPECT_EQ(ICE_ReadBP(1), 0x0300);
    ICE_ClearBP(0x0200);
    EXPECT_EQ(ICE_FindBP(0x0200), ICE_NoSlot);
    // A cleared slot reads back as address 0.
    EXPECT_EQ(ICE_ReadBP(0), 0x0000);
    EXPECT_TRUE(ICE_SetBP(0x0400)); // into the slot just freed
    EXPECT_EQ(ICE_FindBP(0x0400), 0);
}

TEST_F(IceOverPty, FlashIsErasedProgrammedAndReadBack) {
    Connect();
    ICE_Reset();
    EXPECT_TRUE(ICE_IsRESET());
    EXPECT_TRUE(ICE_StopMCU());
    EXPECT_TRUE(ICE_EraseFlash());
    // Erasing and programming are each followed by a wait for completion before the next flash
    // operation is given.
    EXPECT_TRUE(ICE_WaitDone());
    const uint8_t bytes[8] = {0x75, 0x90, 0x55, 0x80, 0xFE, 0x00, 0x12, 0x34};
    // The page is chosen first; the eight-byte write and reads below then give only an offset,
    // 0x40 or 0x48.
    EXPECT_TRUE(ICE_SetFlashPage(0x01));
    EXPECT_TRUE(ICE_WriteFlash8(0x40, bytes));
    EXPECT_TRUE(ICE_WaitDone());
    uint8_t back[8] = {};
    EXPECT_TRUE(ICE_ReadFlash8(0x40, back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(bytes, bytes + 8));
    // The eight bytes right after the programmed ones show that the write did not run past its
    // end.
    EXPECT_TRUE(ICE_ReadFlash8(0x48, back));
    EXPECT_EQ(back[0], 0xFF); // erased
}

TEST_F(IceOverPty, ReconnectsToAnotherPortWithTheSameBinding) {
    Connect();
    // Marks the first probe's memory. Reading something else at the same address after the second
    // ICE_Init proves that the first probe is no longer the one answering.
    ICE_WriteMem("XDATA", 0x0010, 0x11);
    SimulatedProbe other({});
    ASSERT_FALSE(other.Device().empty());
    setenv(("SERLINK_COM" + std::to_string(Port + 1)).c_str(), other.Device().c_str(), 1);
    EXPECT_TRUE(ICE_Init(Port + 1, Baud));
    EXPECT_NE(ICE_ReadMem("XDATA", 0x0010), 0x11); // the other probe answers now
    ICE_WriteMem("XDATA", 0x0010, 0x99);
    EXPECT_EQ(ICE_ReadMem("XDATA", 0x0010), 0x99);
    EXPECT_TRUE(shown.empty());
}

TEST_F(IceOverPty, OtherChipIsRefusedWithItsWarning) {
    Serve({"--other-chip"});
    EXPECT_FALSE(ICE_Init(Port, Baud));
    EXPECT_EQ(shown, std::vector<std::string>{"QB73K302|Target IC is not QB73K302!"});
    // The port did open; it was the chip that was refused, so the link still counts as open and
    // TearDown closes it.
    EXPECT_EQ(LinkOpen, 1);
}

TEST_F(IceOverPty, BreakpointReadBackMismatchIsRefusedWithItsWarning) {
    Serve({"--bad-bp-readback"});
    EXPECT_FALSE(ICE_Init(Port, Baud));
    EXPECT_EQ(shown, std::vector<std::string>{"QB73K302|Target IC not found or I2C bus error!"});
    EXPECT_EQ(LinkOpen, 1);
}

TEST_F(IceOverPty, PortThatDoesNotExistFailsWithoutConnecting) {
    // The folder was newly made for this test, so nothing of this name can exist in it.
    const std::string missing = (folder_ / "no-such-tty").string();
    setenv(("SERLINK_COM" + std::to_string(Port)).c_str(), missing.c_str(), 1);
    EXPECT_FALSE(ICE_Init(Port, Baud));
    EXPECT_EQ(LinkOpen, 0);
    EXPECT_TRUE(shown.empty()); // the link reports the port itself
}

// Forwards to the real link and notes each attempt's outcome and duration.
struct Attempt {
    bool Done;
    uint64_t Ms;
};
std::vector<Attempt> attempts;
// Holds the genuine entry points for timedCommand, which has no other way to reach them.
LinkEntryPoints realLink;

bool timedCommand(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                  int copyFlag, uint8_t *replyData) {
    const uint64_t start = platform::Clock_Ms();
    const bool done = realLink.Uart_ICE_Command(command, request, requestLength, replyLength,
                                                copyFlag, replyData);
    attempts.push_back({done, platform::Clock_Ms() - start});
    return done;
}

TEST_F(IceOverPty, UnansweredOperationWaitsOnceThenIsRefusedNineteenTimes) {
    // ICE_Init takes 21 replies; the probe falls silent after them.
    Connect({"--silent-after", "21"});
    // Copied before the wrapper goes in. Taken afterwards, it could hold timedCommand itself,
    // which would then call itself without end.
    realLink = Link_Entry();
    LinkEntryPoints timed = realLink;
    timed.Uart_ICE_Command = timedCommand;
    Link_UseEntryPoints(&timed);
    attempts.clear();
    EXPECT_EQ(ICE_ReadCtlDat(), 0);
    // Done ahead of the checks, because a failing ASSERT leaves the test at once.
    Link_UseEntryPoints(nullptr);

    // One attempt that waits and nineteen that are refused make 20. The size is asserted first so
    // that attempts[0] exists.
    ASSERT_EQ(attempts.size(), 20u);
    EXPECT_GE(attempts[0].Ms, 450u); // waited for a reply
    for (const Attempt &attempt : attempts)
        EXPECT_FALSE(attempt.Done);
    // Starts at 1 because the first attempt is the one that waits for a reply.
    for (size_t i = 1; i < attempts.size(); ++i)
        EXPECT_LT(attempts[i].Ms, 450u) << "attempt " << i << " should be refused as busy";
}

} // namespace
