/*
 * Runs single arithmetic, logic and bit instructions on a core and compares the accumulator, flags
 * and cycle count with expected values. Two tables drive the parameterized tests: each row is
 * loaded into registers and memory, executed once through runOne and then checked. The plain tests
 * after them cover what does not fit a row, such as live parity, results written back to memory
 * and operations on the carry bit.
 */
#include "core_fixture.h"

#include <ostream>
#include <string>

namespace {

// The operand sits in R2, in internal RAM at 0x30 (direct) and behind R0 (indirect).
struct AluCase {
    const char *name;
    std::vector<uint8_t> code;
    uint8_t a;
    // Stays 0 where the code carries its operand as an immediate byte or needs none.
    uint8_t operand;
    uint8_t flagsIn;
    uint8_t wantA;
    // Compared under a mask of CY, AC and OV, so a row need not list the parity bit that follows
    // from its result.
    uint8_t wantFlags;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const AluCase &c, std::ostream *os) { *os << c.name; }

class CoreAluTest : public CoreTest, public ::testing::WithParamInterface<AluCase> {};

TEST_P(CoreAluTest, ResultAndFlags) {
    const AluCase &c = GetParam();
    setSfr(sfr::ACC, c.a);
    setSfr(sfr::PSW, c.flagsIn);
    core().iram()[0x30] = c.operand;
    // setReg picks the register bank from PSW, so PSW has to be written before this. The flags
    // used in the table leave bank 0 selected.
    setReg(0, 0x30);
    setReg(2, c.operand);

    const unsigned cycles = runOne(0x0100, c.code);

    EXPECT_EQ(a(), c.wantA);
    EXPECT_EQ(psw() & (CY | AC | OV), c.wantFlags);
    EXPECT_EQ(cycles, 1u);
    EXPECT_EQ(core().pc(), 0x0100 + c.code.size());
}

// Two rows worth tracing: SubbRegisterBorrowIn computes 10h - 0Fh - 1 = 00h, where the low digit
// borrows (AC) but the byte does not (no CY). DaBothDigits starts from 9Ah, adds 6 for the low
// digit to get A0h, then 60h for the high digit, which gives 00h and sets CY. The DA rows expect
// AC to stay as it was, even when adding 6 carries out of the low digit.
const AluCase kAluCases[] = {
    {"AddImmediatePlain", {0x24, 0x34}, 0x12, 0, 0, 0x46, 0},
    {"AddDirectHalfCarry", {0x25, 0x30}, 0x0F, 0x01, 0, 0x10, AC},
    {"AddIndirectSignedOverflow", {0x26}, 0x7F, 0x01, 0, 0x80, AC | OV},
    {"AddRegisterCarryOut", {0x2A}, 0xFF, 0x01, 0, 0x00, CY | AC},
    {"AddRegisterNegativeOverflow", {0x2A}, 0x80, 0x80, 0, 0x00, CY | OV},
    {"AddIgnoresCarryIn", {0x24, 0x01}, 0x01, 0, CY | AC | OV, 0x02, 0},
    {"AddcCarryInRipples", {0x34, 0x01}, 0xFE, 0, CY, 0x00, CY | AC},
    {"AddcCarryInOverflows", {0x3A}, 0x7F, 0x00, CY, 0x80, AC | OV},
    {"AddcDirectNoCarry", {0x35, 0x30}, 0x10, 0x20, 0, 0x30, 0},
    {"SubbBorrowFromZero", {0x94, 0x01}, 0x00, 0, 0, 0xFF, CY | AC},
    {"SubbDirectSignedOverflow", {0x95, 0x30}, 0x80, 0x01, 0, 0x7F, AC | OV},
    {"SubbIndirectNegativeOverflow", {0x96}, 0x7F, 0xFF, 0, 0x80, CY | OV},
    {"SubbRegisterBorrowIn", {0x9A}, 0x10, 0x0F, CY, 0x00, AC},
    {"SubbBorrowInOnly", {0x94, 0x00}, 0x00, 0, CY, 0xFF, CY | AC},
    {"IncALeavesFlags", {0x04}, 0xFF, 0, CY | AC | OV, 0x00, CY | AC | OV},
    {"DecALeavesFlags", {0x14}, 0x00, 0, 0, 0xFF, 0},
    {"DaNothingToAdjust", {0xD4}, 0x56, 0, 0, 0x56, 0},
    {"DaLowDigit", {0xD4}, 0x0F, 0, 0, 0x15, 0},
    {"DaAuxiliaryCarry", {0xD4}, 0x30, 0, AC, 0x36, AC},
    {"DaHighDigitSetsCarry", {0xD4}, 0xA0, 0, 0, 0x00, CY},
    {"DaBothDigits", {0xD4}, 0x9A, 0, 0, 0x00, CY},
    {"DaCarryInAddsSixty", {0xD4}, 0x12, 0, CY, 0x72, CY},
    {"DaNeverClearsCarry", {0xD4}, 0x99, 0, CY, 0xF9, CY},
    {"OrlImmediate", {0x44, 0x0F}, 0xF0, 0, CY | OV, 0xFF, CY | OV},
    {"AnlRegister", {0x5A}, 0xF0, 0x3C, 0, 0x30, 0},
    {"XrlIndirect", {0x66}, 0xFF, 0x0F, 0, 0xF0, 0},
    {"OrlDirect", {0x45, 0x30}, 0x01, 0x80, 0, 0x81, 0},
    {"CplA", {0xF4}, 0x5A, 0, 0, 0xA5, 0},
    {"ClrA", {0xE4}, 0x5A, 0, CY, 0x00, CY},
    {"SwapA", {0xC4}, 0x12, 0, 0, 0x21, 0},
    {"RlA", {0x23}, 0x81, 0, 0, 0x03, 0},
    {"RrA", {0x03}, 0x81, 0, 0, 0xC0, 0},
    {"RlcIntoCarry", {0x33}, 0x80, 0, 0, 0x00, CY},
    {"RlcFromCarry", {0x33}, 0x01, 0, CY, 0x03, 0},
    {"RrcThroughCarry", {0x13}, 0x01, 0, CY, 0x80, CY},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(SimCore, CoreAluTest, ::testing::ValuesIn(kAluCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct MulDivCase {
    const char *name;
    uint8_t op;
    uint8_t a, b, flagsIn;
    uint8_t wantA, wantB, wantFlags;
};

void PrintTo(const MulDivCase &c, std::ostream *os) { *os << c.name; }

class CoreMulDivTest : public CoreTest, public ::testing::WithParamInterface<MulDivCase> {};

TEST_P(CoreMulDivTest, ResultFlagsAndFourCycles) {
    const MulDivCase &c = GetParam();
    setSfr(sfr::ACC, c.a);
    setSfr(sfr::B, c.b);
    setSfr(sfr::PSW, c.flagsIn);
    EXPECT_EQ(runOne(0, {c.op}), 4u);
    EXPECT_EQ(a(), c.wantA);
    EXPECT_EQ(sfrValue(sfr::B), c.wantB);
    // AC is left out of the comparison, so these rows make no demand on it.
    EXPECT_EQ(psw() & (CY | OV), c.wantFlags);
}

// MUL puts the low byte in A and the high byte in B: 50h x A0h = 3200h, with OV because the
// product exceeds FFh. DIV leaves the quotient in A and the remainder in B: 251 / 18 = 13 (0Dh),
// remainder 17 (11h). Dividing by zero is expected to keep both operands and set OV.
const MulDivCase kMulDivCases[] = {
    {"MulSmall", 0xA4, 0x10, 0x02, CY, 0x20, 0x00, 0},
    {"MulWide", 0xA4, 0x50, 0xA0, 0, 0x00, 0x32, OV},
    {"MulByZero", 0xA4, 0xFF, 0x00, CY | OV, 0x00, 0x00, 0},
    {"DivWithRemainder", 0x84, 0xFB, 0x12, CY, 0x0D, 0x11, 0},
    {"DivByZeroSetsOverflow", 0x84, 0x42, 0x00, CY, 0x42, 0x00, OV},
};

INSTANTIATE_TEST_SUITE_P(SimCore, CoreMulDivTest, ::testing::ValuesIn(kMulDivCases),
                         [](const auto &info) { return std::string(info.param.name); });

using SimCoreFlags = CoreTest;

// Parity is 1 for an odd number of one bits: 07h has three, FFh has eight.
TEST_F(SimCoreFlags, ParityFollowsTheAccumulator) {
    for (const auto &[value, parity] :
         {std::pair{0x00, 0}, std::pair{0x01, 1}, std::pair{0x03, 0}, std::pair{0x07, 1},
          std::pair{0xFF, 0}, std::pair{0x80, 1}}) {
        setSfr(sfr::ACC, static_cast<uint8_t>(value));
        EXPECT_EQ(psw() & sfr::PSW_P, parity) << "A=" << value;
    }
    // A program reading PSW sees the live parity too.
    setSfr(sfr::ACC, 0x01);
    runOne(0, {0xE5, 0xD0}); // MOV A,PSW
    EXPECT_EQ(a() & sfr::PSW_P, 1);
}

TEST_F(SimCoreFlags, LogicOnDirectBytesReadsAndWritesTheLatch) {
    core().iram()[0x30] = 0x0F;
    setSfr(sfr::ACC, 0xF0);
    runOne(0, {0x42, 0x30}); // ORL 30h,A
    EXPECT_EQ(core().iram()[0x30], 0xFF);
    // P1 is FFh after reset, so the AND leaves 0Fh.
    EXPECT_EQ(runOne(0, {0x53, 0x90, 0x0F}), 2u); // ANL P1,#0Fh
    EXPECT_EQ(sfrValue(sfr::P1), 0x0F);
    runOne(0, {0x63, 0x30, 0xFF}); // XRL 30h,#0FFh
    EXPECT_EQ(core().iram()[0x30], 0x00);
    core().iram()[0x31] = 0x7F;
    runOne(0, {0x05, 0x31}); // INC 31h
    EXPECT_EQ(core().iram()[0x31], 0x80);
}

TEST_F(SimCoreFlags, CarryBitOperations) {
    core().iram()[0x20] = 0x01; // bit 00h set, bit 01h clear
    struct Case {
        std::vector<uint8_t> code;
        bool carryIn, want;
    };
    const Case cases[] = {
        {{0x72, 0x01}, false, false}, // ORL C,01h
        {{0x72, 0x00}, false, true},  // ORL C,00h
        {{0xA0, 0x01}, false, true},  // ORL C,/01h
        {{0x82, 0x00}, true, true},   // ANL C,00h
        {{0x82, 0x01}, true, false},  // ANL C,01h
        {{0xB0, 0x01}, true, true},   // ANL C,/01h
        {{0xA2, 0x00}, false, true},  // MOV C,00h
        {{0xB3}, true, false},        // CPL C
        {{0xC3}, true, false},        // CLR C
        {{0xD3}, false, true},        // SETB C
    };
    for (const Case &c : cases) {
        // Overwriting PSW makes each case independent of the carry left by the one before. The
        // byte at 20h can be shared because these instructions do not write to it.
        setSfr(sfr::PSW, c.carryIn ? CY : 0);
        runOne(0, c.code);
        EXPECT_EQ((psw() & CY) != 0, c.want) << "opcode " << int(c.code[0]);
    }
}

} // namespace
