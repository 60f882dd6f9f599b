// Registers read from a halted program, and edits that the program computes with.
#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/ice/ice.h"
#include "driver/register_view.h"

#include <cstring>

namespace {

// Gives null for a name that is not in the table, and the callers pass the result on unchecked, so
// the names must match exactly.
RegViewItem *item(const char *name) {
    for (uint32_t i = 0; i < RegView.ItemCount; ++i)
        if (std::strcmp(RegView.Items[i].Name, name) == 0)
            return &RegView.Items[i];
    return nullptr;
}

class RegistersOnTarget : public TargetTest {
  protected:
    // Has room for one byte, so it suits the 8-bit registers only. The PC needs a uint32_t and
    // DPTR a uint16_t.
    uint8_t Reg(uint32_t id) {
        uint8_t value = 0;
        EXPECT_EQ(AG_RegAcc(Regs_CodeRead, id, &value), 0u);
        return value;
    }
};

TEST_F(RegistersOnTarget, BankZeroKeepsR0OnTheStackAndBankOneIsLive) {
    Connect("registers");
    RunTo(firmware->Address("bank0_here"), true);
    EXPECT_EQ(Reg(0), 0x30);
    EXPECT_EQ(Reg(1), 0x31);

    RunTo(firmware->Address("edit_here"));
    // A reference, so the checks below see the image as the Reg calls leave it. PSW 0x08 selects
    // register bank 1.
    const RegisterImage &image = Driver.RegisterImage;
    for (uint8_t i = 0; i < 8; ++i)
        EXPECT_EQ(Reg(i), 0x10 + i) << "r" << int{i};
    EXPECT_EQ(Reg(RegId_Acc), 0x5A);
    EXPECT_EQ(image.B, 0x0B);
    EXPECT_EQ(image.PSW, 0x08);
    EXPECT_EQ(image.DPH << 8 | image.DPL, 0x1234);
    EXPECT_EQ(image.PC, 0xFF000000 | firmware->Address("edit_here"));
}

TEST_F(RegistersOnTarget, EditedRegistersReadBackAndTheProgramComputesWithThem) {
    Connect("registers");
    RunTo(firmware->Address("edit_here"), true);
    // These are the addresses of DPL, DPH, PSW, ACC and B. The upper internal RAM has cells at the
    // same numbers, reached by indirect addressing, and a register edit must not land in them.
    const uint8_t live[] = {Iram(0x82), Iram(0x83), Iram(0xD0), Iram(0xE0), Iram(0xF0)};

    const uint8_t acc = 0x20, r2 = 0x05;
    const uint16_t dptr = 0xBEEF;
    ASSERT_EQ(AG_RegAcc(Regs_CodeWrite, RegId_Acc, const_cast<uint8_t *>(&acc)), 0u);
    ASSERT_EQ(AG_RegAcc(Regs_CodeWrite, 2, const_cast<uint8_t *>(&r2)), 0u);
    ASSERT_EQ(AG_RegAcc(Regs_CodeWrite, RegId_Dptr, const_cast<uint16_t *>(&dptr)), 0u);
    RegView_Format(nullptr, RegView_Refresh);
    const uint8_t b = 0x77;
    ASSERT_EQ(RegView_Write(item("b"), &b), 1u);

    // Drops the cached image, so the values checked next are read from the target again and are
    // not just what the edits left behind.
    Driver.RegistersValid = 0;
    EXPECT_EQ(Reg(RegId_Acc), 0x20);
    EXPECT_EQ(Reg(2), 0x05);
    EXPECT_EQ(Driver.RegisterImage.DPH << 8 | Driver.RegisterImage.DPL, 0xBEEF);
    EXPECT_EQ(Driver.RegisterImage.B, 0x77);
    const uint8_t after[] = {Iram(0x82), Iram(0x83), Iram(0xD0), Iram(0xE0), Iram(0xF0)};
    EXPECT_EQ(std::memcmp(live, after, sizeof live), 0) << "upper internal RAM was overwritten";

    // The program now uses the edited registers itself: 0x20 + 0x05 gives 0x25, and DPTR 0xBEEF is
    // stored low byte first.
    RunTo(firmware->Address("done"));
    const uint32_t result = firmware->Address("result");
    EXPECT_EQ(Xdata(result + 0), 0x25); // A + R2
    EXPECT_EQ(Xdata(result + 1), 0xEF);
    EXPECT_EQ(Xdata(result + 2), 0xBE);
    EXPECT_EQ(Xdata(result + 3), 0x77);
    EXPECT_EQ(Xdata(result + 4), 0x08);
}

TEST_F(RegistersOnTarget, ThePCEditMovesTheProgram) {
    Connect("registers");
    RunTo(firmware->Address("bank0_here"), true);
    // The host's PC carries 0xFF in its top byte, while ICE_ReadPC answers the bare 16-bit
    // address.
    uint32_t pc = 0xFF000000 | firmware->Address("edit_here");
    ASSERT_EQ(AG_RegAcc(Regs_CodeWrite, RegId_PC, &pc), 0u);
    EXPECT_EQ(ICE_ReadPC(), firmware->Address("edit_here"));
    EXPECT_EQ(Driver.CurrentPC, pc);
}

TEST_F(RegistersOnTarget, AWindowEditLandsOnTheRegistersOfNowNotOfTheLastRefresh) {
    Connect("registers");
    RunTo(firmware->Address("edit_here"), true);
    RegView_Format(nullptr, RegView_Refresh);
    const uint32_t shownPC = Driver.RegisterView.PC;
    AG_GoStep(GoStep_Step, 1, nullptr); // the window is not refreshed
    const uint16_t steppedTo = ICE_ReadPC();
    // If the step had not moved the PC, the checks below could not tell the old one from the new.
    ASSERT_NE(0xFF000000 | steppedTo, shownPC);

    const uint8_t r3 = 0x33;
    // An edit that wrote back all the registers as last shown would also return the PC to shownPC.
    // Only r3 may change.
    ASSERT_EQ(RegView_Write(item("r3"), &r3), 1u);
    EXPECT_EQ(ICE_ReadPC(), steppedTo);
    Driver.RegistersValid = 0;
    EXPECT_EQ(Reg(3), 0x33);
    // The edit also brought the view up to the stepped-to PC, with no refresh asked for here.
    EXPECT_EQ(Driver.RegisterView.PC, 0xFF000000u | steppedTo);
}

} // namespace
