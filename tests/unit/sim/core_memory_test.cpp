#include "core_fixture.h"

namespace {

using SimCoreMemory = CoreTest;

TEST_F(SimCoreMemory, MovcReadsCodeRelativeToPcOrDptr) {
    load(0x0200, {0x11, 0x22, 0x33, 0x44});
    setSfr(sfr::ACC, 0x02);
    EXPECT_EQ(runOne(0x01FF, {0x83}), 2u); // MOVC A,@A+PC: PC of the next instruction
    EXPECT_EQ(a(), 0x33);

    setSfr(sfr::DPH, 0x02);
    setSfr(sfr::DPL, 0x00);
    setSfr(sfr::ACC, 0x03);
    EXPECT_EQ(runOne(0x0000, {0x93}), 2u); // MOVC A,@A+DPTR
    EXPECT_EQ(a(), 0x44);
}

TEST_F(SimCoreMemory, CodeBeyondTheFlashReadsErased) {
    setSfr(sfr::DPH, 0x20);
    setSfr(sfr::DPL, 0x00);
    setSfr(sfr::ACC, 0x00);
    runOne(0, {0x93});
    EXPECT_EQ(a(), 0xFF);
}

TEST_F(SimCoreMemory, MovxThroughDptrAndThroughRiInTheFirstPage) {
    setSfr(sfr::DPH, 0xBE);
    setSfr(sfr::DPL, 0xEF);
    setSfr(sfr::ACC, 0x5A);
    EXPECT_EQ(runOne(0, {0xF0}), 2u); // MOVX @DPTR,A
    EXPECT_EQ(core().xram()[0xBEEF], 0x5A);

    // P2 plays no part: the chip keeps @Ri to external data 00h-FFh.
    setSfr(sfr::P2, 0x12);
    setReg(1, 0x34);
    setSfr(sfr::ACC, 0xA5);
    EXPECT_EQ(runOne(0, {0xF3}), 2u); // MOVX @R1,A
    EXPECT_EQ(core().xram()[0x0034], 0xA5);
    EXPECT_EQ(core().xram()[0x1234], 0x00);

    core().xram()[0x0035] = 0x77;
    setReg(0, 0x35);
    EXPECT_EQ(runOne(0, {0xE2}), 2u); // MOVX A,@R0
    EXPECT_EQ(a(), 0x77);
    EXPECT_EQ(runOne(0, {0xE0}), 2u); // MOVX A,@DPTR
    EXPECT_EQ(a(), 0x5A);
}

TEST_F(SimCoreMemory, IndirectReachesUpperRamWhereDirectReachesSfrs) {
    core().iram()[0x90] = 0x11;
    setSfr(sfr::P1, 0x22);
    setReg(0, 0x90);
    runOne(0, {0xE6}); // MOV A,@R0
    EXPECT_EQ(a(), 0x11);
    runOne(0, {0xE5, 0x90}); // MOV A,90h (P1)
    EXPECT_EQ(a(), 0x22);
    setSfr(sfr::ACC, 0x33);
    runOne(0, {0xF6}); // MOV @R0,A
    EXPECT_EQ(core().iram()[0x90], 0x33);
    EXPECT_EQ(sfrValue(sfr::P1), 0x22);
}

TEST_F(SimCoreMemory, RegisterBanksFollowPsw) {
    setSfr(sfr::PSW, 0x08);                 // bank 1
    EXPECT_EQ(runOne(0, {0x78, 0xAA}), 1u); // MOV R0,#0AAh
    EXPECT_EQ(core().iram()[0x08], 0xAA);
    setSfr(sfr::PSW, 0x18);  // bank 3
    runOne(0, {0x7F, 0xBB}); // MOV R7,#0BBh
    EXPECT_EQ(core().iram()[0x1F], 0xBB);
}

TEST_F(SimCoreMemory, MovDirectDirectTakesSourceFirst) {
    core().iram()[0x30] = 0x99;
    EXPECT_EQ(runOne(0, {0x85, 0x30, 0x40}), 2u); // MOV 40h,30h
    EXPECT_EQ(core().iram()[0x40], 0x99);
    EXPECT_EQ(core().pc(), 3);
}

TEST_F(SimCoreMemory, MovFormsAndTheirCycles) {
    core().iram()[0x30] = 0x42;
    setReg(0, 0x31);
    EXPECT_EQ(runOne(0, {0xA6, 0x30}), 2u); // MOV @R0,30h
    EXPECT_EQ(core().iram()[0x31], 0x42);
    EXPECT_EQ(runOne(0, {0xAB, 0x31}), 2u); // MOV R3,31h
    EXPECT_EQ(reg(3), 0x42);
    EXPECT_EQ(runOne(0, {0x8B, 0x32}), 2u); // MOV 32h,R3
    EXPECT_EQ(core().iram()[0x32], 0x42);
    EXPECT_EQ(runOne(0, {0x75, 0x33, 0x17}), 2u); // MOV 33h,#17h
    EXPECT_EQ(core().iram()[0x33], 0x17);
    EXPECT_EQ(runOne(0, {0x76, 0x18}), 1u); // MOV @R0,#18h
    EXPECT_EQ(core().iram()[0x31], 0x18);
    EXPECT_EQ(runOne(0, {0x90, 0xAB, 0xCD}), 2u); // MOV DPTR,#0ABCDh
    EXPECT_EQ(sfrValue(sfr::DPH), 0xAB);
    EXPECT_EQ(sfrValue(sfr::DPL), 0xCD);
    setSfr(sfr::DPL, 0xFF);
    EXPECT_EQ(runOne(0, {0xA3}), 2u); // INC DPTR
    EXPECT_EQ(sfrValue(sfr::DPH), 0xAC);
    EXPECT_EQ(sfrValue(sfr::DPL), 0x00);
}

TEST_F(SimCoreMemory, ExchangeForms) {
    setSfr(sfr::ACC, 0x12);
    setReg(3, 0x34);
    runOne(0, {0xCB}); // XCH A,R3
    EXPECT_EQ(a(), 0x34);
    EXPECT_EQ(reg(3), 0x12);

    core().iram()[0x40] = 0x56;
    runOne(0, {0xC5, 0x40}); // XCH A,40h
    EXPECT_EQ(a(), 0x56);
    EXPECT_EQ(core().iram()[0x40], 0x34);

    core().iram()[0xC0] = 0xAB;
    setReg(1, 0xC0);
    setSfr(sfr::ACC, 0xCD);
    runOne(0, {0xC7}); // XCH A,@R1
    EXPECT_EQ(a(), 0xAB);
    EXPECT_EQ(core().iram()[0xC0], 0xCD);

    runOne(0, {0xD7}); // XCHD A,@R1: only the low nibbles trade places
    EXPECT_EQ(a(), 0xAD);
    EXPECT_EQ(core().iram()[0xC0], 0xCB);
}

TEST_F(SimCoreMemory, PushAndPopUseTheStackInInternalRam) {
    setSfr(sfr::SP, 0x7F);
    setSfr(sfr::ACC, 0x5A);
    EXPECT_EQ(runOne(0, {0xC0, 0xE0}), 2u); // PUSH ACC: the stack runs into upper RAM
    EXPECT_EQ(sfrValue(sfr::SP), 0x80);
    EXPECT_EQ(core().iram()[0x80], 0x5A);
    EXPECT_EQ(sfrValue(sfr::P0), 0xFF);

    EXPECT_EQ(runOne(0, {0xD0, 0x30}), 2u); // POP 30h
    EXPECT_EQ(core().iram()[0x30], 0x5A);
    EXPECT_EQ(sfrValue(sfr::SP), 0x7F);

    // POP SP: the popped value wins over the decrement.
    core().iram()[0x7F] = 0x40;
    runOne(0, {0xD0, 0x81});
    EXPECT_EQ(sfrValue(sfr::SP), 0x40);
}

TEST_F(SimCoreMemory, BitAddressingCoversRamBytesAndSfrs) {
    EXPECT_EQ(runOne(0, {0xD2, 0x7F}), 1u); // SETB 7Fh: bit 7 of 2Fh
    EXPECT_EQ(core().iram()[0x2F], 0x80);
    runOne(0, {0xC2, 0x90}); // CLR P1.0
    EXPECT_EQ(sfrValue(sfr::P1), 0xFE);
    runOne(0, {0xB2, 0x97}); // CPL P1.7
    EXPECT_EQ(sfrValue(sfr::P1), 0x7E);
    setSfr(sfr::PSW, CY);
    runOne(0, {0x92, 0x08}); // MOV 08h (bit 0 of 21h),C
    EXPECT_EQ(core().iram()[0x21], 0x01);
}

TEST_F(SimCoreMemory, IncAndDecOnIndirectAndRegisters) {
    setReg(0, 0xF0);
    core().iram()[0xF0] = 0xFF;
    runOne(0, {0x06}); // INC @R0
    EXPECT_EQ(core().iram()[0xF0], 0x00);
    runOne(0, {0x16}); // DEC @R0
    EXPECT_EQ(core().iram()[0xF0], 0xFF);
    setReg(6, 0x00);
    runOne(0, {0x1E}); // DEC R6
    EXPECT_EQ(reg(6), 0xFF);
}

TEST_F(SimCoreMemory, ResetRestoresSfrsAndKeepsRam) {
    core().iram()[0x40] = 0x12;
    core().xram()[0x10] = 0x34;
    setSfr(sfr::SP, 0x60);
    setSfr(sfr::P1, 0x00);
    core().setPc(0x1234);
    core().reset();
    EXPECT_EQ(core().pc(), 0);
    EXPECT_EQ(sfrValue(sfr::SP), 0x07);
    EXPECT_EQ(sfrValue(sfr::P1), 0xFF);
    EXPECT_EQ(core().iram()[0x40], 0x12);
    EXPECT_EQ(core().xram()[0x10], 0x34);
}

TEST_F(SimCoreMemory, ReservedOpcodeActsAsOneByteNop) {
    EXPECT_EQ(runOne(0x10, {0xA5}), 1u);
    EXPECT_EQ(core().pc(), 0x11);
}

} // namespace
