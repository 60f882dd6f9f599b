// Channel selection, delays and port base, failures and clean-ups of I2C_Init.
#include "bridge_fixture.h"

namespace {

using InitTest = BridgeFixture;

// Modes 0 and 2 must take the parallel port; the other modes in the table, up to 255, must take
// USB.
struct ModeCase {
    uint8_t Mode;
    bool Parallel;
};

class ModeSelection : public BridgeFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSelection, OpensTheChannelOfTheModeAndRecordsTheMode) {
    const ModeCase c = GetParam();
    ASSERT_EQ(I2C_Init(c.Mode, 10, 20), 1);

    EXPECT_EQ(port.Opens, c.Parallel ? 1 : 0);
    // The channel has to be opened before the shared block, so its event comes first.
    EXPECT_EQ(BridgeEvents().front(), c.Parallel ? "port opened" : "usb found");
    EXPECT_EQ(block.Block.mode, c.Mode);
    // Over USB the line reads answer 1 without touching anything.
    EXPECT_EQ(I2C_Read_SDA(), c.Parallel ? 0 : 1) << "the simulated port's SDA line starts low";
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSelection,
                         ::testing::Values(ModeCase{0, true}, ModeCase{2, true}, ModeCase{1, false},
                                           ModeCase{3, false}, ModeCase{255, false}));

// One I2C_Init call and what it must leave behind. On a parallel mode a bit delay of 0xFFFF turns
// the line delay into the port base (0x278 here) and sets both delays to 4096. Otherwise the
// delays are kept, even 0xFFFE, and the base comes from BIOS memory, or is 0x378 if that cannot be
// read. USB takes 0xFFFF as a plain delay.
struct DelayCase {
    const char *Name;
    uint8_t Mode;
    uint16_t BitDelay;
    uint16_t LineDelay;
    bool BiosReadable;
    uint16_t ExpectedBase;
    uint16_t ExpectedBitDelay;
    uint16_t ExpectedLineDelay;
    bool ReadsBios;
};

class DelaysAndBase : public BridgeFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelaysAndBase, SetThePortBaseAndTheSharedDelays) {
    const DelayCase c = GetParam();
    port.SetWiring(c.Mode);
    port.Base = c.ExpectedBase;
    // Only the low word is the base: 0xABCD03BC must give 0x03BC, so the high word is filled to
    // show whether it leaks in.
    port.BiosWord = 0xABCD0000u | 0x03BC;
    port.BiosReadable = c.BiosReadable;
    // No case expects this value, so a line delay that I2C_Init fails to write is noticed.
    block.Block.lineDelay = 0x5555;

    ASSERT_EQ(I2C_Init(c.Mode, c.BitDelay, c.LineDelay), 1);

    EXPECT_EQ(block.Block.bitDelay, c.ExpectedBitDelay);
    EXPECT_EQ(block.Block.lineDelay, c.ExpectedLineDelay);
    EXPECT_EQ(port.PhysReads, c.ReadsBios ? std::vector<uint32_t>{0x408} : std::vector<uint32_t>{});
    // The simulated port answers at ExpectedBase. A write elsewhere leaves its control register
    // alone and counts as stray, so these checks prove which base was chosen. Mode 1 runs over USB
    // and has no port to check.
    if (c.Mode != 1) {
        I2C_Set_SCL_High();
        EXPECT_TRUE(port.MasterScl()) << "the line did not reach the port at the expected base";
        EXPECT_EQ(port.StrayAccesses, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelaysAndBase,
    ::testing::Values(DelayCase{"GivenBase", 0, 0xFFFF, 0x278, true, 0x278, 4096, 4096, false},
                      DelayCase{"BiosBase", 2, 0xFFFE, 7, true, 0x03BC, 0xFFFE, 7, true},
                      DelayCase{"BiosUnreadable", 0, 3, 0, false, 0x378, 3, 0, true},
                      DelayCase{"UsbKeepsFFFF", 1, 0xFFFF, 9, true, 0, 0xFFFF, 9, false}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(InitTest, EveryExportAnswersZeroAndTouchesNothingBeforeInit) {
    uint8_t data[2] = {0xA0, 0x00};
    // Nonzero contents let the last check notice a write to the caller's buffer.
    uint8_t buffer[2] = {0x11, 0x22};

    I2C_Set_SCL_High();
    I2C_Set_SDA_Low();
    I2C_Start();
    I2C_ReStart();
    I2C_Stop();
    I2C_Ack();
    I2C_Nack();
    EXPECT_EQ(I2C_Read_SCL(), 0);
    EXPECT_EQ(I2C_Read_SDA(), 0);
    EXPECT_EQ(I2C_SendByte(0x55), 0);
    EXPECT_EQ(I2C_ReadByte(), 0);
    EXPECT_EQ(I2C_Exec_Command(1, data, 2, 2, buffer), 0);

    EXPECT_EQ(port.PortAccesses, 0);
    EXPECT_TRUE(usb.Traffic.empty());
    EXPECT_TRUE(BridgeEvents().empty());
    EXPECT_EQ(buffer[0], 0x11);
}

struct FailureCase {
    const char *Name;
    uint8_t Mode;
    bool PortOpens;
    bool UsbFound;
    bool BlockOpens;
};

class InitFailure : public BridgeFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InitFailure, AnswersZeroAndLeavesNoChannel) {
    const FailureCase c = GetParam();
    // A channel that worked before must not survive a selection that failed.
    ASSERT_EQ(I2C_Init(0, 5, 5), 1);
    port.Log.clear();
    port.OpenSucceeds = c.PortOpens;
    usb.FindSucceeds = c.UsbFound;
    block.OpenSucceeds = c.BlockOpens;
    if (!c.BlockOpens) {
        Bridge_Unload(); // so that the block is opened again
        Bridge_Attach({&port, &usb, &block});
    }

    EXPECT_EQ(I2C_Init(c.Mode, 5, 5), 0);

    uint8_t data[1] = {0xA0};
    // This call returns nothing; the empty port log below is what shows that it had no effect.
    I2C_Set_SDA_High();
    EXPECT_EQ(I2C_SendByte(0xA0), 0);
    EXPECT_EQ(I2C_Read_SDA(), 0);
    EXPECT_EQ(I2C_Exec_Command(0, data, 1, 0, nullptr), 0);
    EXPECT_TRUE(port.Log.empty());
    EXPECT_TRUE(usb.Traffic.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, InitFailure,
                         ::testing::Values(FailureCase{"PortRefused", 2, false, true, true},
                                           FailureCase{"NoUsbBridge", 1, true, false, true},
                                           FailureCase{"NoSharedBlock", 0, true, true, false},
                                           FailureCase{"NoSharedBlockUsb", 7, true, true, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(InitTest, ReinitSwitchesChannelAndKeepsOneBlock) {
    ASSERT_EQ(I2C_Init(0, 1, 1), 1);
    ASSERT_EQ(I2C_Init(1, 2, 2), 1);
    EXPECT_EQ(I2C_Read_SDA(), 1);
    EXPECT_EQ(I2C_SendByte(0x42), 1);
    EXPECT_EQ(usb.Written.size(), 2u);

    // The simulated port decodes its control bits by its own wiring, so that must follow the mode
    // for MasterSda to look at the right bit.
    port.SetWiring(2);
    ASSERT_EQ(I2C_Init(2, 3, 3), 1);
    usb.Written.clear();
    I2C_Set_SDA_High();
    EXPECT_TRUE(port.MasterSda());
    EXPECT_TRUE(usb.Written.empty());
    // Three successful calls of I2C_Init share a single opening of the block.
    EXPECT_EQ(block.Opens, 1);
    EXPECT_EQ(block.Block.mode, 2);
}

// The first I2C_Init opens the port and then the block, and the second adds USB, so the clean-ups
// run USB, block, port. The two later calls go back to channels already in use and must not add a
// second clean-up.
TEST_F(InitTest, UnloadRunsEachCleanupOnceInReverseOrder) {
    ASSERT_EQ(I2C_Init(0, 1, 1), 1);
    ASSERT_EQ(I2C_Init(1, 1, 1), 1);
    ASSERT_EQ(I2C_Init(2, 1, 1), 1);
    ASSERT_EQ(I2C_Init(1, 1, 1), 1);
    // Drops the events of the four I2C_Init calls, so that only those of the unload are compared.
    BridgeEvents().clear();

    Bridge_Unload();

    EXPECT_EQ(Joined(BridgeEvents()), "usb released block closed port closed");
    uint8_t data[1] = {0xA0};
    EXPECT_EQ(I2C_Exec_Command(0, data, 1, 0, nullptr), 0) << "nothing is left to use";
}

TEST_F(InitTest, AnotherProcessesInitRetimesTheNextLineChanges) {
    ASSERT_EQ(I2C_Init(0, 5, 3), 1);
    I2C_Set_SCL_High();
    // What another process's I2C_Init writes into the block it shares with this one.
    block.Block.lineDelay = 9;
    I2C_Set_SCL_Low();
    block.Block.lineDelay = 0;
    I2C_Set_SDA_High();

    // The delay is read from the block at each change: 3 from I2C_Init, then the 9 and the 0
    // written above. A delay of zero still calls Wait, hence the w0.
    EXPECT_EQ(PortLog(true), "SCL+ w3 SCL- w9 SDA+ w0");
}

} // namespace
