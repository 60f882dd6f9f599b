// The USB channel: packets byte for byte, the pipe traffic, limits and pipe failures.
#include "bridge_fixture.h"

#include <initializer_list>

namespace {

// Builds a packet from its leading bytes and leaves the rest zero, so comparing whole packets also
// proves that nothing follows the listed bytes. std::copy checks no bounds, so the list must not
// be longer than a packet.
UsbPacket Packet(std::initializer_list<uint8_t> head) {
    UsbPacket packet{};
    std::copy(head.begin(), head.end(), packet.begin());
    return packet;
}

// Builds a sparse packet from index and value pairs, with zeros elsewhere. An operand sits at the
// same index as the command that uses it: in the example transaction the 0x0D commands at 2, 3 and
// 6 take 0xA0, 0x10 and 0xA1 from those indexes of the second packet.
UsbPacket Operands(std::initializer_list<std::pair<size_t, uint8_t>> cells) {
    UsbPacket packet{};
    for (auto [index, value] : cells) {
        packet[index] = value;
    }
    return packet;
}

class UsbChannel : public BridgeFixture {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so no test goes on with a
    // channel that did not start.
    void SetUp() override {
        BridgeFixture::SetUp();
        ASSERT_EQ(I2C_Init(1, 0, 0), 1);
    }
};

// Reply data counts from index 1, so 0x99 is passed over and read[0] gets 0x11. The write list
// ends by starting again and sending 0xA1, which is the first data byte 0xA0 with its lowest bit
// set. The fourth cell of read keeps 0x77, which shows that the copy stops at the count of three.
TEST_F(UsbChannel, ExampleTransactionSendsTwoListsInOneExchange) {
    usb.Replies.push_back(Packet({0x99, 0x11, 0x22, 0x33, 0x44}));
    const uint8_t data[] = {0xA0, 0x10};
    uint8_t read[4] = {0, 0, 0, 0x77};

    ASSERT_EQ(I2C_Exec_Command(1, data, 2, 3, read), 1);

    ASSERT_EQ(usb.Written.size(), 3u);
    EXPECT_EQ(usb.Written[0], Packet({0x38, 0x08, 0x0D, 0x0D, 0x09, 0x08, 0x0D, 0x17}));
    EXPECT_EQ(usb.Written[1], Operands({{2, 0xA0}, {3, 0x10}, {6, 0xA1}}));
    EXPECT_EQ(usb.Written[2], Packet({0x3A, 0x11, 0x11, 0x10, 0x0B, 0x09, 0x17}));
    EXPECT_EQ(Joined(usb.Traffic), "open write write read 1 write read 64 read 1 close");
    EXPECT_EQ(read[0], 0x11);
    EXPECT_EQ(read[2], 0x33);
    EXPECT_EQ(read[3], 0x77);
}

// A flag of 2 takes the same path as 0: the read count of 4 has no effect and the null read buffer
// is accepted. The recordings are cleared on each round because the fake keeps adding to them.
TEST_F(UsbChannel, ReadFlagOtherThanOneSendsOnlyTheWriteList) {
    for (uint8_t readFlag : {uint8_t{0}, uint8_t{2}}) {
        usb.Written.clear();
        usb.Traffic.clear();
        const uint8_t data[] = {0xA0, 0x10, 0x5A};
        EXPECT_EQ(I2C_Exec_Command(readFlag, data, 3, 4, nullptr), 1);
        ASSERT_EQ(usb.Written.size(), 2u);
        EXPECT_EQ(usb.Written[0], Packet({0x38, 0x08, 0x0D, 0x0D, 0x0D, 0x09, 0x17}));
        EXPECT_EQ(usb.Written[1], Operands({{2, 0xA0}, {3, 0x10}, {4, 0x5A}}));
        EXPECT_EQ(Joined(usb.Traffic), "open write write read 1 close");
    }
}

TEST_F(UsbChannel, ReadCountZeroStillReadsOneByteAndCopiesNothing) {
    usb.Replies.push_back(Packet({0x00, 0x42}));
    const uint8_t data[] = {0xA0};
    uint8_t read[1] = {0x77};

    ASSERT_EQ(I2C_Exec_Command(1, data, 1, 0, read), 1);

    EXPECT_EQ(usb.Written.back(), Packet({0x3A, 0x10, 0x0B, 0x09, 0x17}));
    EXPECT_EQ(read[0], 0x77);
}

struct SingleCase {
    const char *Name;
    void (*Operation)();
    UsbPacket Command;
    UsbPacket Operands;
};

// I2C_SendByte takes a value and returns a result, so it needs this wrapper to fit the plain
// function pointer in SingleCase.
void SendA5() { I2C_SendByte(0xA5); }

// Start and restart must produce identical packets here. The send row has its operand at index 1
// because its 0x0D command is at index 1.
TEST_F(UsbChannel, EachSingleOperationIsOneWriteExchange) {
    for (const SingleCase &c : {
             SingleCase{"start", I2C_Start, Packet({0x38, 0x08, 0x17}), {}},
             SingleCase{"restart", I2C_ReStart, Packet({0x38, 0x08, 0x17}), {}},
             SingleCase{"stop", I2C_Stop, Packet({0x38, 0x09, 0x17}), {}},
             SingleCase{"ack", I2C_Ack, Packet({0x38, 0x0A, 0x17}), {}},
             SingleCase{"nack", I2C_Nack, Packet({0x38, 0x0B, 0x17}), {}},
             SingleCase{"send", SendA5, Packet({0x38, 0x0D, 0x17}), Operands({{1, 0xA5}})},
         }) {
        usb.Written.clear();
        usb.Traffic.clear();
        c.Operation();
        EXPECT_EQ(Joined(usb.Traffic), "open write write read 1 close") << c.Name;
        ASSERT_EQ(usb.Written.size(), 2u) << c.Name;
        EXPECT_EQ(usb.Written[0], c.Command) << c.Name;
        EXPECT_EQ(usb.Written[1], c.Operands) << c.Name;
    }
}

// The read list goes out without an operand packet, so one write precedes the 64-byte read.
TEST_F(UsbChannel, ReadByteAnswersTheReplyAtIndexOne) {
    usb.Replies.push_back(Packet({0x00, 0xC3}));
    EXPECT_EQ(I2C_ReadByte(), 0xC3);
    EXPECT_EQ(usb.Written, std::vector<UsbPacket>{Packet({0x3A, 0x10, 0x17})});
    EXPECT_EQ(Joined(usb.Traffic), "open write read 64 read 1 close");
}

TEST_F(UsbChannel, LineOperationsTouchNoPipe) {
    I2C_Set_SCL_High();
    I2C_Set_SCL_Low();
    I2C_Set_SDA_High();
    I2C_Set_SDA_Low();
    // Both lines were set low just before, yet 1 is expected from both reads: the answer does not
    // follow the set calls on this channel.
    EXPECT_EQ(I2C_Read_SCL(), 1);
    EXPECT_EQ(I2C_Read_SDA(), 1);
    EXPECT_EQ(I2C_SendByte(0x00), 1) << "the bridge reports no acknowledge";
    usb.Traffic.erase(usb.Traffic.begin(), usb.Traffic.end() - 5);
    EXPECT_EQ(Joined(usb.Traffic), "open write write read 1 close");
}

struct LimitCase {
    uint8_t ReadFlag;
    uint8_t WriteCount;
    uint8_t ReadCount;
    bool Fits;
};

class UsbLimits : public UsbChannel, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UsbLimits, RequestsBeyondOnePacketAreRefusedUnsent) {
    const LimitCase c = GetParam();
    // The spare element keeps read[0] valid when the count is zero.
    std::vector<uint8_t> data(c.WriteCount + 1, 0xA0);
    std::vector<uint8_t> read(c.ReadCount + 1, 0x77);

    EXPECT_EQ(I2C_Exec_Command(c.ReadFlag, data.data(), c.WriteCount, c.ReadCount, read.data()),
              c.Fits ? 1 : 0);

    EXPECT_EQ(usb.Traffic.empty(), !c.Fits);
    if (c.Fits) {
        // 0x17 closes the list. After 0x38, 0x08, the data bytes and 0x09 it lands at WriteCount +
        // 3; the second start and the read address push it two places further.
        EXPECT_EQ(usb.Written[0][c.WriteCount + (c.ReadFlag == 1 ? 5 : 3)], 0x17);
    } else {
        EXPECT_EQ(read[0], 0x77);
    }
    EXPECT_EQ(block.Block.busy, 0);
}

// The limits follow from 64-byte packets. A plain write list takes 4 bytes besides its data, so 60
// fit; a write list followed by a read takes 6, so 58 fit; the read list takes 4, so 60 reads fit.
INSTANTIATE_TEST_SUITE_P(Counts, UsbLimits,
                         ::testing::Values(LimitCase{0, 60, 0, true}, LimitCase{0, 61, 0, false},
                                           LimitCase{1, 58, 1, true}, LimitCase{1, 59, 1, false},
                                           LimitCase{1, 1, 60, true}, LimitCase{1, 1, 61, false},
                                           LimitCase{2, 255, 0, false}));

// When the pipes do not open, the two requested bytes are zeroed and the third is left alone. This
// differs from a request refused for its size, which leaves the buffer as it was.
TEST_F(UsbChannel, PipesThatDoNotOpenSendNothingAndReportFailure) {
    usb.PipesOpen = false;
    const uint8_t data[] = {0xA0, 0x10};
    uint8_t read[3] = {0x77, 0x77, 0x77};

    EXPECT_EQ(I2C_Exec_Command(1, data, 2, 2, read), 0);
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(read[1], 0);
    EXPECT_EQ(read[2], 0x77);
    EXPECT_EQ(I2C_SendByte(0x55), 0);
    EXPECT_EQ(I2C_ReadByte(), 0);
    I2C_Start();
    EXPECT_TRUE(usb.Written.empty());
    EXPECT_EQ(Joined(usb.Traffic), "open failed open failed open failed open failed");
}

// The second write is attempted and fails, so the trailing one-byte read is skipped, but the pipes
// are still closed and the requested byte is zeroed.
TEST_F(UsbChannel, ATransferThatFailsEndsTheExchange) {
    const uint8_t data[] = {0xA0};
    uint8_t read[1] = {0x77};
    usb.TransfersBeforeFailure = 1; // the write list's command packet goes through, no more

    EXPECT_EQ(I2C_Exec_Command(1, data, 1, 1, read), 0);

    EXPECT_EQ(Joined(usb.Traffic), "open write write close");
    EXPECT_EQ(read[0], 0);
}

TEST_F(UsbChannel, TheTransactionHoldsBusyForItsExchange) {
    // Starts at a value that neither check expects, so a hook that never ran cannot pass for a
    // busy flag of 0 or 1.
    int busyDuringExchange = -1;
    usb.WhilePipesOpen = [&] { busyDuringExchange = block.Block.busy; };
    const uint8_t data[] = {0xA0};

    ASSERT_EQ(I2C_Exec_Command(0, data, 1, 0, nullptr), 1);
    EXPECT_EQ(busyDuringExchange, 1);
    EXPECT_EQ(block.Block.busy, 0);
    EXPECT_EQ(block.Locks, 1);
    EXPECT_EQ(block.Unlocks, 1);

    I2C_Start();
    EXPECT_EQ(busyDuringExchange, 0) << "single operations do not claim the bus";
    EXPECT_EQ(block.Locks, 1);
}

} // namespace
