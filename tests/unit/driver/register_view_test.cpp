// The register window: items, texts, the changed and redraw cycle, and edits written back.
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/ice/exchange.h"
#include "driver/register_view.h"
#include "driver/registers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using testing::Contains;
using testing::IsEmpty;

namespace {

constexpr uint8_t SetIdata = 35;
constexpr uint8_t ReadStatus = 30;

// Finds an item by its exact name, inner spaces and "$" included. A missing name is reported as a
// test failure and yields a null pointer.
RegViewItem *item(const char *name) {
    for (uint32_t i = 0; i < RegView.ItemCount; ++i)
        if (std::strcmp(RegView.Items[i].Name, name) == 0)
            return &RegView.Items[i];
    ADD_FAILURE() << "no item " << name;
    return nullptr;
}

class RegisterWindow : public testing::Test {
  protected:
    // Connecting talks to the probe, so both logs are emptied afterwards and the tests see only
    // their own exchanges.
    void SetUp() override {
        ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
        host.Link.Calls.clear();
        host.Link.Exchanged.clear();
    }
    RecordingHost host;
};

TEST_F(RegisterWindow, TheDescriptionHasTwoGroupsAndTwentyThreeItems) {
    EXPECT_EQ(RegView.GroupCount, 2u);
    EXPECT_EQ(RegView.ItemCount, 23u);
    EXPECT_STREQ(RegView.Groups[0].Name, "Regs");
    EXPECT_EQ(item("r7")->Group, 0);
    EXPECT_EQ(item("PC  $")->IsPC, 1);
    // The unary plus passes a copy of the value, so EXPECT_EQ binds no reference to the member
    // itself.
    EXPECT_EQ(+item("LPC  $")->Id, 0x15);
    EXPECT_EQ(+item("cy")->Id, 0x107);
    // With 23 items the last index is 22; it alone of the two checked here has NotLast clear,
    // which ends the list.
    EXPECT_EQ(+RegView.Items[22].Id, 0x108);
    EXPECT_EQ(RegView.Items[22].NotLast, 0);
    EXPECT_EQ(RegView.Items[21].NotLast, 1);
}

TEST_F(RegisterWindow, TextsOfTheProgramCounter) {
    struct Case {
        uint32_t PC;
        const char *Text;
        const char *Linear;
    };
    // Below 0x8000 the text has no bank. Above it, the byte after FF gives the bank, and the
    // linear address is bank * 0x8000 + offset: bank 1 with 0x9000 gives 0x11000, bank 0 with
    // 0xA000 stays 0x0A000.
    for (const Case c :
         {Case{0xFF001234, "C:0x1234", "0x01234"}, Case{0xFF80A000, "B00:0xA000", "0x0A000"},
          Case{0xFF819000, "B01:0x9000", "0x11000"}}) {
        Driver.RegisterView.PC = c.PC;
        RegView_Format(item("PC  $"), 0);
        RegView_Format(item("LPC  $"), 0);
        EXPECT_STREQ(item("PC  $")->Text, c.Text);
        EXPECT_STREQ(item("LPC  $")->Text, c.Linear);
    }
}

TEST_F(RegisterWindow, AChangeIsMarkedOnceThenCleared) {
    RegViewItem *r3 = item("r3");
    Driver.RegisterView.R[3] = 0x42;
    RegView_Format(r3, 0);
    EXPECT_STREQ(r3->Text, "0x42");
    EXPECT_EQ(r3->Changed, 1);
    EXPECT_EQ(r3->Redraw, 1);
    // The same value again drops Changed but keeps Redraw for one more round, so the window can
    // paint the item once without its mark. The third call finds nothing left to redraw.
    RegView_Format(r3, 0);
    EXPECT_EQ(r3->Changed, 0);
    EXPECT_EQ(r3->Redraw, 1);
    RegView_Format(r3, 0);
    EXPECT_EQ(r3->Redraw, 0);
    // 0x98 is binary 1001 1000: bit 7 is the carry, so cy shows 1, and bits 4 and 3 are both set,
    // so rs shows bank 3. Short texts are padded with spaces.
    Driver.RegisterView.PSW = 0x98;
    RegView_Format(item("rs"), 0);
    RegView_Format(item("cy"), 0);
    EXPECT_STREQ(item("rs")->Text, "3       ");
    EXPECT_STREQ(item("cy")->Text, "1       ");
}

TEST_F(RegisterWindow, WritingRsMovesTheRegistersToTheNewBank) {
    host.Link.DataFor[30] = {0x0C}; // halted in the monitor, PSW 0x00
    const uint8_t two = 2;
    // Success is 1 here, the opposite of the AG_ calls, where 0 means done. Bank 2 puts 2 << 3 =
    // 0x10 into PSW.
    ASSERT_EQ(RegView_Write(item("rs"), &two), 1u);
    EXPECT_EQ(Driver.RegisterImage.PSW, 0x10);
    // R0 to R7 of bank 2 live at internal addresses 0x10 to 0x17, so one write frame is expected
    // for each, carrying the value 00.
    for (int i = 0; i < 8; ++i) {
        char frame[48];
        std::snprintf(frame, sizeof frame, "35: 0F 40 21 03 03 %02X 00 FF /6 copy", 0x10 + i);
        EXPECT_THAT(host.Link.Calls, Contains(std::string(frame)));
    }
}

TEST_F(RegisterWindow, TheStackPointerCannotBeEditedHere) {
    const uint8_t sp = 0x50;
    // The refusal comes before any traffic: the answer is 0 and the link stays silent.
    EXPECT_EQ(RegView_Write(item("sp"), &sp), 0u);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
}

TEST_F(RegisterWindow, EditsAreRefusedWhileTheTargetRuns) {
    Driver.TargetRunning = 1;
    const uint8_t one = 1;
    EXPECT_EQ(RegView_Write(item("a"), &one), 0u);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
}

TEST_F(RegisterWindow, AFullReadCostsNineteenExchangesAndAWriteSparesTheNext) {
    host.Link.DataFor[30] = {0x0C}; // halted in the monitor
    ASSERT_EQ(AG_AllReg(Regs_CodeRead, nullptr), 0u);
    EXPECT_EQ(host.Link.Exchanged.size(), 19u);

    // After a full write the register image counts as valid, so reading R3 is answered from it
    // without an exchange.
    ASSERT_EQ(AG_AllReg(Regs_CodeWrite, nullptr), 0u);
    host.Link.Exchanged.clear();
    uint8_t r3 = 0;
    ASSERT_EQ(AG_RegAcc(Regs_CodeRead, 3, &r3), 0u);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
}

TEST_F(RegisterWindow, NothingIsWrittenIntoATargetThatIsNotHalted) {
    struct Case {
        const char *Name;
        uint8_t Status;
    };
    // Either status must stop a write right after the status read. The AG_ calls then answer 1 and
    // RegView_Write answers 0, both meaning refused, and the current PC does not take the
    // 0xFF000123 offered.
    for (const Case c : {Case{"in reset", 0x02}, Case{"running", 0x00}}) {
        SCOPED_TRACE(c.Name);
        host.Link.DataFor[30] = {c.Status};
        host.Link.Exchanged.clear();
        uint32_t pc = 0xFF000123;
        uint8_t r3 = 3;
        EXPECT_EQ(AG_RegAcc(Regs_CodeWrite, RegId_PC, &pc), 1u);
        EXPECT_EQ(AG_RegAcc(Regs_CodeWrite, 3, &r3), 1u);
        EXPECT_EQ(AG_AllReg(Regs_CodeWrite, nullptr), 1u);
        EXPECT_EQ(Driver.RegistersValid, 0);
        EXPECT_EQ(RegView_Write(item("r3"), &r3), 0u);
        EXPECT_THAT(host.Link.Exchanged, testing::Each(ReadStatus)); // nothing else
        EXPECT_EQ(Driver.CurrentPC, 0xFF000000u);
    }
}

TEST_F(RegisterWindow, AnUnreadStackPointerWritesNothing) {
    host.Link.Script({{true, {0x0C}}}); // halted; then the SP read goes unanswered
    // Every attempt has to be refused, since one answered retry would let the write go on.
    // Exchanged does not count refused attempts, so its size stays at 1.
    std::vector<FakeAnswer> refused = Refusals(ExchangeAttempts);
    host.Link.Script(refused);
    EXPECT_EQ(AG_AllReg(Regs_CodeWrite, nullptr), 1u);
    EXPECT_EQ(Driver.RegistersValid, 0);
    EXPECT_EQ(host.Link.Exchanged.size(), 1u); // the status alone
}

TEST_F(RegisterWindow, InResetTheRegistersReadAsZerosAndThePCAsTheCodeForm) {
    host.Link.DataFor[30] = {0x02};
    // A leftover value in the image; finding zero afterwards shows that the read replaced it
    // rather than skipping the register.
    Driver.RegisterImage.ACC = 9;
    ASSERT_EQ(AG_AllReg(Regs_CodeRead, nullptr), 0u);
    EXPECT_EQ(Driver.RegisterImage.ACC, 0);
    EXPECT_EQ(Driver.RegisterImage.PC, 0xFF000000u);
}

} // namespace
