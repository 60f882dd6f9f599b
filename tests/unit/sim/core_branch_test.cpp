/*
 * Executes jumps, calls and returns one at a time and checks where PC lands, how many cycles that
 * took and what changed on the way. A table covers plain jumps from a common starting state. The
 * separate tests look at side effects: the carry from CJNE, the counter in DJNZ, the bit cleared
 * by JBC and the return address on the stack.
 */
#include "core_fixture.h"

#include <ostream>
#include <string>

namespace {

// One jump at `at`, with the state a case prepares: where it lands and in how many cycles.
struct JumpCase {
    const char *name;
    uint16_t at;
    std::vector<uint8_t> code;
    uint8_t a;
    uint8_t flags;
    uint16_t wantPc;
    unsigned wantCycles;
};

void PrintTo(const JumpCase &c, std::ostream *os) { *os << c.name; }

class CoreJumpTest : public CoreTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(CoreJumpTest, LandsWhereExpected) {
    const JumpCase &c = GetParam();
    setSfr(sfr::ACC, c.a);
    setSfr(sfr::PSW, c.flags);
    // DPTR is the base for the indirect jump: 1200h plus 34h in A lands at 1234h.
    setSfr(sfr::DPH, 0x12);
    setSfr(sfr::DPL, 0x00);
    core().iram()[0x20] = 0x01; // bit 00h set, bit 01h clear
    EXPECT_EQ(runOne(c.at, c.code), c.wantCycles);
    EXPECT_EQ(core().pc(), c.wantPc);
}

// Relative offsets are signed and count from the next instruction: a two-byte jump at 0100h with
// offset 80h goes to 0102h - 128 = 0082h. AJMP takes address bits 8 to 10 from the top three bits
// of its opcode, so E1h 55h means 755h within the page.
const JumpCase kJumpCases[] = {
    {"SjmpForward", 0x0100, {0x80, 0x10}, 0, 0, 0x0112, 2},
    {"SjmpBackward", 0x0100, {0x80, 0x80}, 0, 0, 0x0082, 2},
    {"SjmpToItself", 0x0100, {0x80, 0xFE}, 0, 0, 0x0100, 2},
    {"Ljmp", 0x0100, {0x02, 0x1A, 0xBC}, 0, 0, 0x1ABC, 2},
    {"AjmpStaysInPage", 0x0100, {0x21, 0x23}, 0, 0, 0x0123, 2},
    // The page is that of the next instruction, so a jump from the last bytes of a
    // 2 KB page lands in the following page.
    {"AjmpFromPageEnd", 0x07FE, {0x21, 0x23}, 0, 0, 0x0923, 2},
    {"AjmpHighBits", 0x0000, {0xE1, 0x55}, 0, 0, 0x0755, 2},
    {"JmpIndirect", 0x0100, {0x73}, 0x34, 0, 0x1234, 2},
    {"JzTaken", 0x0100, {0x60, 0x05}, 0x00, 0, 0x0107, 2},
    {"JzNotTaken", 0x0100, {0x60, 0x05}, 0x01, 0, 0x0102, 2},
    {"JnzTaken", 0x0100, {0x70, 0xFC}, 0x01, 0, 0x00FE, 2},
    {"JcTaken", 0x0100, {0x40, 0x05}, 0, CY, 0x0107, 2},
    {"JcNotTaken", 0x0100, {0x40, 0x05}, 0, 0, 0x0102, 2},
    {"JncTaken", 0x0100, {0x50, 0x05}, 0, 0, 0x0107, 2},
    {"JbTaken", 0x0100, {0x20, 0x00, 0x05}, 0, 0, 0x0108, 2},
    {"JbNotTaken", 0x0100, {0x20, 0x01, 0x05}, 0, 0, 0x0103, 2},
    {"JnbTaken", 0x0100, {0x30, 0x01, 0x05}, 0, 0, 0x0108, 2},
    {"JbOnSfrBit", 0x0100, {0x20, 0xE7, 0x05}, 0x80, 0, 0x0108, 2},
    {"CjneEqualFallsThrough", 0x0100, {0xB4, 0x05, 0x10}, 0x05, CY, 0x0103, 2},
    {"CjneLessJumps", 0x0100, {0xB4, 0x05, 0x10}, 0x04, 0, 0x0113, 2},
    {"CjneGreaterJumps", 0x0100, {0xB4, 0x05, 0xF0}, 0x06, CY, 0x00F3, 2},
};

INSTANTIATE_TEST_SUITE_P(SimCore, CoreJumpTest, ::testing::ValuesIn(kJumpCases),
                         [](const auto &info) { return std::string(info.param.name); });

using SimCoreBranch = CoreTest;

TEST_F(SimCoreBranch, CjneSetsCarryWhenFirstIsLess) {
    struct Case {
        uint8_t left, right;
        bool carry;
    };
    // The pairs with 00h and FFh show that the comparison is unsigned; as signed bytes, FFh would
    // be the smaller.
    for (const Case c : {Case{4, 5, true}, Case{5, 5, false}, Case{6, 5, false},
                         Case{0x00, 0xFF, true}, Case{0xFF, 0x00, false}}) {
        // Carry starts as the opposite of what is expected, so an instruction that left it alone
        // would fail.
        setSfr(sfr::PSW, c.carry ? 0 : CY);
        setSfr(sfr::ACC, c.left);
        runOne(0, {0xB4, c.right, 0x00});
        EXPECT_EQ((psw() & CY) != 0, c.carry) << int(c.left) << " vs " << int(c.right);
    }
}

TEST_F(SimCoreBranch, CjneOperandForms) {
    core().iram()[0x40] = 0x33;
    setReg(1, 0x40); // @R1
    setReg(5, 0x07);
    setSfr(sfr::ACC, 0x33);
    runOne(0x0100, {0xB5, 0x40, 0x10}); // CJNE A,40h: equal
    EXPECT_EQ(core().pc(), 0x0103);
    runOne(0x0100, {0xB7, 0x34, 0x10}); // CJNE @R1,#34h: less
    EXPECT_EQ(core().pc(), 0x0113);
    EXPECT_TRUE(psw() & CY);
    runOne(0x0100, {0xBD, 0x07, 0x10}); // CJNE R5,#07h: equal
    EXPECT_EQ(core().pc(), 0x0103);
}

TEST_F(SimCoreBranch, DjnzCountsDownAndWraps) {
    setReg(2, 2);
    // The offset FEh is -2, which leads back to the DJNZ itself. The later step() can therefore
    // run it again without reloading the code: R2 goes from 2 to 1 and jumps, then to 0 and falls
    // through.
    runOne(0x0100, {0xDA, 0xFE}); // DJNZ R2,$
    EXPECT_EQ(reg(2), 1);
    EXPECT_EQ(core().pc(), 0x0100);
    EXPECT_EQ(core().step(), 2u);
    EXPECT_EQ(reg(2), 0);
    EXPECT_EQ(core().pc(), 0x0102);

    // A counter of 0 wraps to FFh, which is not zero, so the jump is taken.
    setReg(3, 0);
    runOne(0x0100, {0xDB, 0x10});
    EXPECT_EQ(reg(3), 0xFF);
    EXPECT_EQ(core().pc(), 0x0112);

    core().iram()[0x50] = 1;
    runOne(0x0100, {0xD5, 0x50, 0x10}); // DJNZ 50h
    EXPECT_EQ(core().iram()[0x50], 0);
    EXPECT_EQ(core().pc(), 0x0103);
}

TEST_F(SimCoreBranch, JbcClearsTheBitOnlyWhenJumping) {
    core().iram()[0x20] = 0x01;
    runOne(0x0100, {0x10, 0x00, 0x05});
    EXPECT_EQ(core().pc(), 0x0108);
    EXPECT_EQ(core().iram()[0x20], 0x00);
    // The first run cleared the bit, so the same instruction now falls through to 0103h.
    runOne(0x0100, {0x10, 0x00, 0x05});
    EXPECT_EQ(core().pc(), 0x0103);
}

TEST_F(SimCoreBranch, CallsPushTheReturnAddressLowByteFirst) {
    // The stack addresses checked below depend on this starting value, as SP is incremented before
    // each byte is stored.
    ASSERT_EQ(sfrValue(sfr::SP), 0x07);
    EXPECT_EQ(runOne(0x0123, {0x12, 0x45, 0x67}), 2u); // LCALL 4567h
    EXPECT_EQ(core().pc(), 0x4567);
    EXPECT_EQ(sfrValue(sfr::SP), 0x09);
    // LCALL is three bytes long, so the return address is 0123h + 3 = 0126h.
    EXPECT_EQ(core().iram()[0x08], 0x26);
    EXPECT_EQ(core().iram()[0x09], 0x01);

    EXPECT_EQ(runOne(0x4567, {0x22}), 2u); // RET
    EXPECT_EQ(core().pc(), 0x0126);
    EXPECT_EQ(sfrValue(sfr::SP), 0x07);
}

TEST_F(SimCoreBranch, AcallUsesThePageOfTheNextInstruction) {
    // The next instruction is at 1000h, which supplies the page; the opcode F1h adds 700h and the
    // second byte FFh, giving 17FFh. The pushed return address is 1000h.
    EXPECT_EQ(runOne(0x0FFE, {0xF1, 0xFF}), 2u); // ACALL from the end of a 2 KB page
    EXPECT_EQ(core().pc(), 0x17FF);
    EXPECT_EQ(core().iram()[0x08], 0x00);
    EXPECT_EQ(core().iram()[0x09], 0x10);

    runOne(0x0200, {0x31, 0x80}); // ACALL 0180h
    EXPECT_EQ(core().pc(), 0x0180);
}

TEST_F(SimCoreBranch, PcWrapsAtTheTopOfTheCodeSpace) {
    runOne(0xFFFF, {0x00});
    EXPECT_EQ(core().pc(), 0x0000);
}

} // namespace
