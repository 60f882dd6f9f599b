// Whole transactions over the parallel port against an EEPROM on the simulated bus.
#include "bridge_fixture.h"

#include <array>

namespace {

// Runs each test on both wirings with an EEPROM at 0xA0. The wiring is set first because the line
// levels are placed through it. Both lines are raised before the device is attached, to match the
// idle levels it assumes at first.
class LptEeprom : public BridgeFixture, public ::testing::WithParamInterface<uint8_t> {
  protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        port.SetWiring(GetParam());
        port.SetMasterLines(true, true);
        port.AttachDevice(&eeprom);
        // The bit delay must not be zero, because it also limits the polling for an acknowledge.
        ASSERT_EQ(I2C_Init(GetParam(), 4, 1), 1);
    }

    Eeprom24C02 eeprom;
};

TEST_P(LptEeprom, WritesAPageAndReadsItBack) {
    // The four bytes fill 0x10 to 0x13, within one 8-byte page, so the EEPROM's page wrap does not
    // come into play.
    const uint8_t write[] = {0xA0, 0x10, 0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_EQ(I2C_Exec_Command(0, write, sizeof write, 0, nullptr), 1);
    EXPECT_EQ(eeprom.Memory[0x10], 0xDE);
    EXPECT_EQ(eeprom.Memory[0x13], 0xEF);

    const uint8_t address[] = {0xA0, 0x10};
    std::array<uint8_t, 4> read{};
    ASSERT_EQ(I2C_Exec_Command(1, address, sizeof address, read.size(), read.data()), 1);
    EXPECT_EQ(read, (std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(block.Block.busy, 0);
}

TEST_P(LptEeprom, TransactionRunsStopThenANewStartForTheReadPhase) {
    eeprom.Memory[0x10] = 0x01;
    eeprom.Memory[0x11] = 0x02;
    eeprom.Memory[0x12] = 0x03;
    const uint8_t data[] = {0xA0, 0x10};
    uint8_t read[3] = {};

    ASSERT_EQ(I2C_Exec_Command(1, data, 2, 3, read), 1);

    // The bridge itself sets the read bit, turning 0xA0 into 0xA1. It refuses the last byte, which
    // makes the EEPROM let go of SDA so that the stop can be formed.
    EXPECT_EQ(Joined(eeprom.Transcript), "S A0+ 10+ P S A1+ r01+ r02+ r03- P");
    EXPECT_EQ(read[2], 0x03);
}

TEST_P(LptEeprom, AnAbsentDeviceFailsTheTransactionAfterEveryStep) {
    const uint8_t data[] = {0xA2, 0x10};
    // The filler differs from 0xFF, so the checks below can tell a read that ran from a buffer
    // left alone.
    uint8_t read[2] = {0x77, 0x77};

    EXPECT_EQ(I2C_Exec_Command(1, data, 2, 2, read), 0);

    // The EEPROM at 0xA0 ignores both phases, yet each one ends with its stop.
    EXPECT_EQ(Joined(eeprom.Transcript), "S A2- P S A3- P");
    EXPECT_EQ(read[0], 0xFF) << "the read phase still ran, over a released bus";
    EXPECT_EQ(read[1], 0xFF);
    EXPECT_EQ(block.Block.busy, 0);
}

TEST_P(LptEeprom, ReadFlagOtherThanOneOnlyWrites) {
    for (uint8_t readFlag : {uint8_t{0}, uint8_t{2}}) {
        eeprom.Transcript.clear();
        const uint8_t data[] = {0xA0, 0x20, 0x5A};
        uint8_t read[1] = {0x77};
        EXPECT_EQ(I2C_Exec_Command(readFlag, data, 3, 1, read), 1);
        EXPECT_EQ(Joined(eeprom.Transcript), "S A0+ 20+ 5A+ P") << "readFlag " << int(readFlag);
        EXPECT_EQ(read[0], 0x77);
    }
}

TEST_P(LptEeprom, ReadCountZeroReadsExactlyOneByte) {
    eeprom.Memory[0x30] = 0x42;
    const uint8_t data[] = {0xA0, 0x30};
    // The second element is a guard: it keeps 0x77 only if no further byte is stored.
    uint8_t read[2] = {0, 0x77};

    ASSERT_EQ(I2C_Exec_Command(1, data, 2, 0, read), 1);

    EXPECT_EQ(read[0], 0x42);
    EXPECT_EQ(read[1], 0x77);
    EXPECT_EQ(Joined(eeprom.Transcript), "S A0+ 30+ P S A1+ r42- P");
}

TEST_P(LptEeprom, MissingBuffersAreRefusedBeforeTheBusIsTouched) {
    const uint8_t data[] = {0xA0};
    // A null data pointer is refused when bytes are to be sent, and a read is refused without a
    // buffer. With nothing to send or read, null pointers are accepted, as the last call shows.
    EXPECT_EQ(I2C_Exec_Command(0, nullptr, 1, 0, nullptr), 0);
    EXPECT_EQ(I2C_Exec_Command(1, nullptr, 0, 1, nullptr), 0);
    EXPECT_EQ(I2C_Exec_Command(1, data, 1, 1, nullptr), 0);
    EXPECT_TRUE(eeprom.Transcript.empty());
    EXPECT_EQ(I2C_Exec_Command(0, nullptr, 0, 0, nullptr), 1) << "a bare start and stop";
}

INSTANTIATE_TEST_SUITE_P(Wirings, LptEeprom, ::testing::Values(0, 2),
                         [](const auto &info) { return "Wiring" + std::to_string(info.param); });

} // namespace
