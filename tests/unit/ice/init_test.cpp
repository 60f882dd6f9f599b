// ICE_Init's sequence against a stand-in link, and binding the link library by file name.
#include "fake_link.h"

#include "driver/ice/ice.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

namespace {

// Covers the steps up to the chip status read. It is a list of its own because a wrong chip must
// end the sequence exactly here.
const std::vector<std::string> ConnectAndIdentify = {
    "Open_Port 3 115200",
    "Uart_SendDataA 00 FF",
    "Uart_Reconnect",
    "23: 55 0F 51 37 33 33 30 32 FF /6 copy",
    "52: 0F 09 00 01 00 FF /6 copy",
};
// After the two opcode register frames this is one breakpoint set at 0x0800 and read back. The
// mask is read twice, once for the search and once before the change; its default answer of zero
// leaves slot 0 free, so the address goes to 01 and the new mask is 01.
const std::vector<std::string> ProbeBreakpoints = {
    "47: 0F 42 19 02 02 C1 FF /6 copy", "48: 0F 42 1B 02 02 CF FF /6 copy",
    "29: 0F 41 18 01 00 FF /6 copy",    "29: 0F 41 18 01 00 FF /6 copy",
    "26: 0F 42 01 02 08 00 FF /6 copy", "27: 0F 40 18 01 01 FF /6 copy",
    "28: 0F 43 01 02 00 FF /7 copy",
};
// Enters and leaves the emulator with one SFR read in between, then clears the breakpoints: the
// mask goes to zero before the eight slot addresses do.
const std::vector<std::string> LeaveClean = {
    "24: 0F 40 20 01 01 FF /6 copy",    "32: 0F 40 21 02 04 A8 FF /6 copy",
    "25: 0F 40 21 01 00 FF /6 copy",    "27: 0F 40 18 01 00 FF /6 copy",
    "26: 0F 42 01 02 00 00 FF /6 copy", "26: 0F 42 04 02 00 00 FF /6 copy",
    "26: 0F 42 07 02 00 00 FF /6 copy", "26: 0F 42 0A 02 00 00 FF /6 copy",
    "26: 0F 42 0D 02 00 00 FF /6 copy", "26: 0F 42 10 02 00 00 FF /6 copy",
    "26: 0F 42 13 02 00 00 FF /6 copy", "26: 0F 42 16 02 00 00 FF /6 copy",
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The recorder stores a message as title, text and flags joined by bars, with the flags as a
// decimal number, so the expected flags are built as text too.
const std::string Warning = std::to_string(platform::MsgBox_IconWarning | platform::MsgBox_Ok);

class IceInit : public testing::Test {
  protected:
    // LinkOpen and ChipStatus are globals that outlive a test, so they are reset here. The two
    // default answers let initialization succeed: 0x80 is accepted as the chip status, and 08 00
    // matches the breakpoint address 0x0800 that the probe wrote.
    void SetUp() override {
        LinkOpen = 0;
        ChipStatus = 0;
        link.DataFor[52] = {0x80};
        link.DataFor[28] = {0x08, 0x00};
    }
    FakeLink link;
    MessageRecorder messages;
};

TEST_F(IceInit, ConnectsIdentifiesProbesAndClearsBreakpoints) {
    EXPECT_TRUE(ICE_Init(3, 115200));
    EXPECT_EQ(link.Calls, joined({ConnectAndIdentify, ProbeBreakpoints, LeaveClean}));
    EXPECT_EQ(LinkOpen, 1);
    EXPECT_EQ(ChipStatus, 0x80);
    EXPECT_TRUE(messages.Shown.empty());
}

// The twenty refusals use up the attempts of the chip tag frame, so the status read after it is
// answered normally.
TEST_F(IceInit, ChipTagWithoutAnswerIsNotFatal) {
    link.Script(Refusals(20));
    EXPECT_TRUE(ICE_Init(3, 115200));
}

TEST_F(IceInit, OtherChipWarnsAndStopsAfterStatus) {
    link.DataFor[52] = {0x7F};
    EXPECT_FALSE(ICE_Init(3, 115200));
    EXPECT_EQ(link.Calls, ConnectAndIdentify);
    EXPECT_EQ(LinkOpen, 1); // the release at disconnect still goes out
    EXPECT_EQ(messages.Shown,
              std::vector<std::string>{"QB73K302|Target IC is not QB73K302!|" + Warning});
}

TEST_F(IceInit, UnansweredChipStatusCountsAsOtherChip) {
    // Lets the chip tag frame through, so that the twenty refusals that follow fall on the status
    // read.
    link.Script({FakeAnswer{}});
    link.Script(Refusals(20));
    link.StaleByte = 0x80; // what an earlier session left in the link's reply data
    EXPECT_FALSE(ICE_Init(3, 115200));
    EXPECT_EQ(messages.Shown,
              std::vector<std::string>{"QB73K302|Target IC is not QB73K302!|" + Warning});
}

// F7 FF is the written address 08 00 with its bits inverted. The sequence must stop at the
// read-back, before the frames that leave the emulator and clear the slots.
TEST_F(IceInit, BreakpointReadBackMismatchWarns) {
    link.DataFor[28] = {0xF7, 0xFF};
    EXPECT_FALSE(ICE_Init(3, 115200));
    EXPECT_EQ(link.Calls, joined({ConnectAndIdentify, ProbeBreakpoints}));
    EXPECT_EQ(LinkOpen, 1);
    EXPECT_EQ(messages.Shown, std::vector<std::string>{
                                  "QB73K302|Target IC not found or I2C bus error!|" + Warning});
}

// Checks that LinkOpen stays 0 here, unlike the failures after a connection, where it is 1.
TEST_F(IceInit, PortNotOpenedFailsWithoutMessageOrConnect) {
    link.OpenPortResult = false;
    EXPECT_FALSE(ICE_Init(3, 115200));
    EXPECT_EQ(link.Calls, std::vector<std::string>{"Open_Port 3 115200"});
    EXPECT_EQ(LinkOpen, 0);
    EXPECT_TRUE(messages.Shown.empty());
}

struct MissingLink {
    const char *Name;
    const char *FileName;
};

void PrintTo(const MissingLink &c, std::ostream *os) { *os << c.FileName; }

class IceInitBinding : public testing::TestWithParam<MissingLink> {};

TEST_P(IceInitBinding, MissingLinkFailsSilently) {
    // This fixture has no SetUp, so the global left by an earlier test is reset by hand.
    LinkOpen = 0;
    MessageRecorder messages;
    EXPECT_FALSE(ICE_InitFromFile(GetParam().FileName, 3, 115200));
    EXPECT_EQ(LinkOpen, 0);
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_FALSE(ICE_ExitICE()); // nothing was bound
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, IceInitBinding,
    testing::Values(MissingLink{"NoSuchFile", "libNoSuchSerialLink.so"},
                    MissingLink{"NoSuchFolder", "/no/such/folder/libSerlink.so"},
                    // A library that loads but lacks the entry points.
                    MissingLink{"WithoutEntryPoints", "libm.so.6"}),
    [](const testing::TestParamInfo<MissingLink> &info) { return std::string(info.param.Name); });

} // namespace
