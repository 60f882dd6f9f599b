// The parallel-port channel's line operations and bus conditions, on both wirings.
#include "bridge_fixture.h"

namespace {

// The two delays differ so that w5 and w3 in the log tell bit waits from line waits.
constexpr uint16_t BitDelay = 5;
constexpr uint16_t LineDelay = 3;

class LptLines : public BridgeFixture, public ::testing::WithParamInterface<uint8_t> {
  protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        port.SetWiring(GetParam());
        ASSERT_EQ(I2C_Init(GetParam(), BitDelay, LineDelay), 1);
    }

    // Places the lines directly in the control register, so no device is told of the change. The
    // logs are cleared so that a test sees just its own operations.
    void StartFrom(bool scl, bool sda) {
        port.SetMasterLines(scl, sda);
        port.Log.clear();
        port.SdaOnClockRise.clear();
    }
};

TEST_P(LptLines, SetAndReadEachLineThroughTheWiredBits) {
    StartFrom(false, false);
    I2C_Set_SCL_High();
    EXPECT_TRUE(port.MasterScl());
    EXPECT_EQ(I2C_Read_SCL(), 1);
    I2C_Set_SDA_High();
    EXPECT_TRUE(port.MasterSda());
    EXPECT_EQ(I2C_Read_SDA(), 1);
    I2C_Set_SDA_Low();
    EXPECT_FALSE(port.MasterSda());
    EXPECT_EQ(I2C_Read_SDA(), 0);
    I2C_Set_SCL_Low();
    EXPECT_FALSE(port.MasterScl());
    EXPECT_EQ(I2C_Read_SCL(), 0);

    // Every change waits lineDelay; reads never wait; only status and control are used.
    EXPECT_EQ(PortLog(true), "SCL+ w3 SDA+ w3 SDA- w3 SCL- w3");
    EXPECT_EQ(port.StrayAccesses, 0);
}

TEST_P(LptLines, LeaveTheOtherControlBitsAlone) {
    // Wiring 2 uses control bits 1 and 2, wiring 0 uses bits 0 and 3. That makes the other bits
    // 0xF9 and 0xF6, all set, so a bit cleared by mistake shows up.
    const uint8_t wired = GetParam() == 2 ? 0x06 : 0x09;
    const uint8_t others = static_cast<uint8_t>(0xF0 | (0x0F & ~wired));
    port.Control = others;
    I2C_Set_SCL_High();
    I2C_Set_SDA_High();
    I2C_Set_SCL_Low();
    I2C_Set_SDA_Low();
    EXPECT_EQ(port.Control & ~wired, others);
}

TEST_P(LptLines, ReadSdaSeesADeviceHoldingTheLineLow) {
    Eeprom24C02 device;
    port.AttachDevice(&device);
    StartFrom(true, true);
    I2C_Start();
    // Clocks out the address by hand. SDA changes only after SCL is low, since a change under a
    // high clock would be a start or a stop to the device.
    for (int bit = 7; bit >= 0; --bit) {
        I2C_Set_SCL_Low();
        ((0xA0 >> bit) & 1) ? I2C_Set_SDA_High() : I2C_Set_SDA_Low();
        I2C_Set_SCL_High();
    }
    // This eighth fall makes the device pull SDA low. Releasing the master's side afterwards
    // leaves the device alone holding the line.
    I2C_Set_SCL_Low();
    I2C_Set_SDA_High();

    EXPECT_TRUE(port.MasterSda());
    EXPECT_EQ(I2C_Read_SDA(), 0) << "the device acknowledges its address";
}

struct ConditionCase {
    const char *Name;
    void (*Operation)();
    bool Scl;
    bool Sda;
    const char *Lines;
};

class LptConditions : public LptLines {};

TEST_P(LptConditions, DriveTheirLineSequences) {
    // The starting levels are chosen so that each write changes a line; a write that changed
    // nothing would be logged as "none" and not tell which line it was for.
    for (const ConditionCase &c : {
             ConditionCase{"start", I2C_Start, false, false, "SCL+ SDA+ SDA- SCL-"},
             ConditionCase{"restart", I2C_ReStart, false, false, "SCL+ SDA+ SDA- SCL-"},
             ConditionCase{"stop", I2C_Stop, true, true, "SCL- SDA- SCL+ SDA+"},
             ConditionCase{"ack", I2C_Ack, true, true, "SCL- SDA- SCL+ SCL- SDA+"},
             ConditionCase{"nack", I2C_Nack, false, false, "SCL+ SDA+ SCL-"},
         }) {
        StartFrom(c.Scl, c.Sda);
        c.Operation();
        EXPECT_EQ(PortLog(), c.Lines) << c.Name;
    }
}

TEST_P(LptLines, SendByteClocksTheBitsOutMostSignificantFirst) {
    StartFrom(false, false);
    EXPECT_EQ(I2C_SendByte(0xA5), 0) << "nobody on the bus acknowledges";

    // Eight data clocks, then SDA released for the acknowledge clock.
    EXPECT_EQ(port.SdaOnClockRise, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1, 1}));
    // The first two bits with their waits, and the acknowledge clock.
    const std::string log = PortLog(true);
    // SCL starts low, so the first lowering is logged as "none". In the tail, "none" is the
    // release of SDA, already high from the final 1 bit of 0xA5. The numbers 48 and 34 are the
    // lengths of the expected pieces.
    EXPECT_EQ(log.substr(0, 48), "none w3 SDA+ w3 SCL+ w3 w5 SCL- w3 SDA- w3 SCL+ ");
    EXPECT_EQ(log.substr(log.size() - 34), "SCL- w3 none w3 SCL+ w3 SCL- w3 w3");
}

TEST_P(LptLines, SendByteNeedsAPollLimitToSeeTheAcknowledge) {
    Eeprom24C02 device;
    port.AttachDevice(&device);
    for (uint16_t bitDelay : {uint16_t{0}, uint16_t{1}}) {
        // Set in the shared block after I2C_Init, because SendByte takes its limit from there.
        // With 0 it misses the acknowledge, and with 1 it sees it.
        block.Block.bitDelay = bitDelay;
        StartFrom(true, true);
        I2C_Start();
        EXPECT_EQ(I2C_SendByte(0xA0), bitDelay == 0 ? 0 : 1) << "bitDelay " << bitDelay;
        EXPECT_EQ(device.Transcript.back(), "A0+") << "the device did acknowledge";
        I2C_Stop();
    }
}

TEST_P(LptLines, ReadByteSamplesEachBitWithTwoBitWaits) {
    Eeprom24C02 device;
    // The device's pointer starts at 0, so this byte is served without a word address being sent
    // first.
    device.Memory[0] = 0x5C;
    port.AttachDevice(&device);
    StartFrom(true, true);
    I2C_Start();
    ASSERT_EQ(I2C_SendByte(0xA1), 1);
    port.Log.clear();

    EXPECT_EQ(I2C_ReadByte(), 0x5C);
    // ReadByte leaves the acknowledge clock to its caller; this refusal is the minus in "r5C-".
    I2C_Nack();
    I2C_Stop();

    // One w5 falls while SCL is high and one after it drops. The prefix ends inside the second
    // bit's "SCL+".
    EXPECT_EQ(PortLog(true).substr(0, 32), "SCL+ w3 none w3 w5 SCL- w3 w5 SC");
    EXPECT_EQ(device.Transcript, (std::vector<std::string>{"S", "A1+", "r5C-", "P"}));
}

INSTANTIATE_TEST_SUITE_P(Wirings, LptLines, ::testing::Values(0, 2),
                         [](const auto &info) { return "Wiring" + std::to_string(info.param); });
// To googletest LptConditions is a suite of its own, so the instantiation for LptLines does not
// cover it.
INSTANTIATE_TEST_SUITE_P(Wirings, LptConditions, ::testing::Values(0, 2),
                         [](const auto &info) { return "Wiring" + std::to_string(info.param); });

} // namespace
