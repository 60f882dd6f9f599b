// Every emulator operation: the exact exchanges it puts on the link and what it makes of
// the replies.
#include "fake_link.h"

#include "driver/ice/ice.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FrameCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char *Name;
    // Results are reduced to one uint32_t so that operations with different return types can share
    // the table. A bool becomes 0 or 1, and operations without a result go through act. The chip
    // status row turns a failure into 0xFFFF, which cannot be mistaken for the expected 0x80.
    std::function<uint32_t()> Run;
    // Answers are used up by attempts, not by frames. Twenty refusals therefore exhaust one frame,
    // and the next frame succeeds again. In WritePCHalfWrittenFails the low byte is lost this way,
    // the high byte 0x12 still goes out, and the operation reports 0.
    std::vector<FakeAnswer> Answers; // in order; unscripted exchanges succeed with zeros
    // Holds the exchanges that got through, in order. A refused attempt leaves no entry, which is
    // why a read refused twenty times expects an empty list.
    std::vector<std::string> Sent;
    // For a search, 255 means that no slot matched, since the slots run from 0 to 7. Values of
    // several bytes are given assembled: ReadPC receives 0x34 and then 0x12 and must answer
    // 0x1234.
    uint32_t Result;
};

// Makes an answer that succeeds. With an empty list the exchange still goes through, which the
// StepFailsWhenLeavingFails row needs for its first frame before the refusals begin.
FakeAnswer data(std::vector<uint8_t> bytes) { return {true, std::move(bytes)}; }
// Chains scripts so that a row can let some frames through and then refuse the next one. One data
// answer plus Refusals(20) gives a first frame that succeeds and a second that runs out of
// attempts. The left list is taken by value, so the caller's list is not changed.
std::vector<FakeAnswer> operator+(std::vector<FakeAnswer> a, const std::vector<FakeAnswer> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Kept at namespace scope so that the lambda in the WriteFlash8 row can use it without a capture.
// The eight values differ, so a swapped or repeated byte shows in the expected frame.
const uint8_t FlashBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Runs an operation that answers nothing; the result column then reads 0.
template <typename F> std::function<uint32_t()> act(F f) {
    // f is captured by value because the stored function runs long after act has returned; a
    // reference to the parameter would dangle by then.
    return [f] {
        f();
        return 0u;
    };
}

// The rows fix the order of writes as well as their bytes. Slot n keeps its address at 1 + 3 * n,
// so slot 2 is at 0x07 and slot 7 at 0x16. Setting a breakpoint with mask 0x03 finds slot 2 free,
// writes the address there and only then sends mask 0x07, so the slot is not enabled with an old
// address. Clearing goes the other way: mask 0x03 becomes 0x01 first, then slot 1 is zeroed. Both
// read the mask again after the search, and write nothing if that read fails.
const std::vector<FrameCase> Cases = {
    // Run control and status.
    {"SetInterrupt", act(ICE_SetInterrupt), {}, {"24: 0F 40 20 01 01 FF /6 copy"}, 0},
    {"ClearInterrupt", act(ICE_ClearInterrupt), {}, {"25: 0F 40 21 01 00 FF /6 copy"}, 0},
    {"ExitICE", ICE_ExitICE, {}, {"25: 0F 40 21 01 00 FF /6 copy"}, 1},
    {"Step", ICE_Step, {}, {"24: 0F 40 20 01 01 FF /6 copy", "25: 0F 40 21 01 00 FF /6 copy"}, 1},
    {"StepFailsWhenLeavingFails",
     ICE_Step,
     std::vector<FakeAnswer>{data({})} + Refusals(20),
     {"24: 0F 40 20 01 01 FF /6 copy"},
     0},
    {"Reset", act(ICE_Reset), {}, {"43: 0F 40 20 01 02 FF /6 copy"}, 0},
    {"RunMcu", act(ICE_RunMcu), {}, {"44: 0F 40 20 01 00 FF /6 copy"}, 0},
    {"ReadCtlDat", ICE_ReadCtlDat, {data({0x0C})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 0x0C},
    {"IsRY", ICE_IsRY, {data({0x08})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 1},
    {"IsRYClear", ICE_IsRY, {data({0xF7})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 0},
    {"IsINT", ICE_IsINT, {data({0x01})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 1},
    {"IsINTClear", ICE_IsINT, {data({0xFE})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 0},
    {"IsRESET", ICE_IsRESET, {data({0x02})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 1},
    {"IsRESETClear", ICE_IsRESET, {data({0xFD})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 0},
    {"IsEnterICE", ICE_IsEnterICE, {data({0x04})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 1},
    {"IsEnterICEClear", ICE_IsEnterICE, {data({0xFB})}, {"30: 0F 41 20 01 00 FF /6 copy"}, 0},
    {"InitOpcodeRegs",
     act(ICE_InitOpcodeRegs),
     {},
     {"47: 0F 42 19 02 02 C1 FF /6 copy", "48: 0F 42 1B 02 02 CF FF /6 copy"},
     0},
    {"ReleaseTarget", ICE_ReleaseTarget, {}, {"49: 0F 08 02 01 01 FF /6 copy"}, 1},
    {"ReadChipStatus",
     [] { return ICE_ReadChipStatus() ? ChipStatus : 0xFFFFu; },
     {data({0x80})},
     {"52: 0F 09 00 01 00 FF /6 copy"},
     0x80},

    // Flash.
    {"StopMCU", ICE_StopMCU, {}, {"3: 0F 40 20 01 02 FF /6"}, 1},
    {"EraseFlash", ICE_EraseFlash, {}, {"9: 0F 12 00 01 00 FF /6"}, 1},
    {"WaitDone", ICE_WaitDone, {}, {"12: 0F 00 00 01 00 FF /6"}, 1},
    {"SetFlashPage", [] { return ICE_SetFlashPage(0x1F); }, {}, {"4: 0F 08 01 01 1F FF /6"}, 1},
    {"WriteFlash8",
     [] { return ICE_WriteFlash8(0x48, FlashBytes); },
     {},
     {"5: 0F 22 48 08 01 02 03 04 05 06 07 08 FF /6"},
     1},
    {"ReadFlash8",
     [] {
         // Starts at zero so that a byte the read did not fill shows up as 00 in the packed
         // result.
         uint8_t bytes[8] = {};
         const bool done = ICE_ReadFlash8(0x10, bytes);
         // Eight bytes do not fit the result column, so the first, the last and the two middle
         // ones stand for the block. Bytes 0, 3, 4 and 7 of the answer A0 to A7 give 0xA0A3A4A7,
         // which a shifted or reversed copy would not.
         return done ? uint32_t{bytes[0]} << 24 | uint32_t{bytes[3]} << 16 |
                           uint32_t{bytes[4]} << 8 | bytes[7]
                     : 0;
     },
     {data({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7})},
     {"1: 0F 33 10 08 00 FF /13 copy"},
     0xA0A3A4A7},

    // Data memories.
    {"ReadSFR",
     [] { return ICE_ReadSFR(0x90); },
     {data({0x5A})},
     {"32: 0F 40 21 02 04 90 FF /6 copy"},
     0x5A},
    {"WriteSFRSendsValueBeforeAddress",
     act([] { ICE_WriteSFR(0x90, 0x12); }),
     {},
     {"31: 0F 40 21 03 05 12 90 FF /6 copy"},
     0},
    {"ReadSFRAccumulatorReadsSavedCopy",
     [] { return ICE_ReadSFR(0xE0); },
     {data({0x30}), data({0x77})},
     {"32: 0F 40 21 02 04 81 FF /6 copy", "36: 0F 40 21 02 02 2B FF /6 copy"},
     0x77},
    {"ReadSFRAccumulatorWrapsBelowZero",
     [] { return ICE_ReadSFR(0xE0); },
     {data({0x02}), data({0x66})},
     {"32: 0F 40 21 02 04 81 FF /6 copy", "36: 0F 40 21 02 02 FD FF /6 copy"},
     0x66},
    {"WriteSFRAccumulatorWritesSavedCopy",
     act([] { ICE_WriteSFR(0xE0, 0x12); }),
     {data({0x30})},
     {"32: 0F 40 21 02 04 81 FF /6 copy", "35: 0F 40 21 03 03 2B 12 FF /6 copy"},
     0},
    {"ReadIDATA",
     [] { return ICE_ReadIDATA(0x7F); },
     {data({0x33})},
     {"36: 0F 40 21 02 02 7F FF /6 copy"},
     0x33},
    {"WriteIDATASendsAddressBeforeValue",
     [] { return ICE_WriteIDATA(0x7F, 0xA5); },
     {},
     {"35: 0F 40 21 03 03 7F A5 FF /6 copy"},
     1},
    {"ReadXDATA",
     [] { return ICE_ReadXDATA(0x0100); },
     {data({0x44})},
     {"39: 0F 40 21 03 06 01 00 FF /6 copy"},
     0x44},
    {"WriteXDATA",
     [] { return ICE_WriteXDATA(0x1234, 0x56); },
     {},
     {"38: 0F 40 21 04 07 12 34 56 FF /6 copy"},
     1},
    {"ReadPC",
     ICE_ReadPC,
     {data({0x34}), data({0x12})},
     {"34: 0F 40 21 02 04 FD FF /6 copy", "34: 0F 40 21 02 04 F5 FF /6 copy"},
     0x1234},
    {"WritePCLowByteFirst",
     [] { return ICE_WritePC(0x1234); },
     {},
     {"31: 0F 40 21 03 05 34 FD FF /6 copy", "31: 0F 40 21 03 05 12 F5 FF /6 copy"},
     1},
    {"ReadMemSFR",
     [] { return ICE_ReadMem("SFR", 0x190); },
     {data({0x21})},
     {"32: 0F 40 21 02 04 90 FF /6 copy"},
     0x21},
    {"ReadMemSFRAccumulator",
     [] { return ICE_ReadMem("SFR", 0xE0); },
     {data({0x08}), data({0x99})},
     {"32: 0F 40 21 02 04 81 FF /6 copy", "36: 0F 40 21 02 02 03 FF /6 copy"},
     0x99},
    {"ReadMemIDATA",
     [] { return ICE_ReadMem("IDATA", 0x1FF); },
     {data({0x22})},
     {"36: 0F 40 21 02 02 FF FF /6 copy"},
     0x22},
    {"ReadMemXDATA",
     [] { return ICE_ReadMem("XDATA", 0x10100); },
     {data({0x23})},
     {"39: 0F 40 21 03 06 01 00 FF /6 copy"},
     0x23},
    {"ReadMemLowerCaseSendsNothing", [] { return ICE_ReadMem("sfr", 0x90); }, {}, {}, 0},
    {"ReadMemUnknownSendsNothing", [] { return ICE_ReadMem("CODE", 0x90); }, {}, {}, 0},
    {"ReadMemNoNameSendsNothing", [] { return ICE_ReadMem(nullptr, 0x90); }, {}, {}, 0},
    {"WriteMemSFR",
     act([] { ICE_WriteMem("SFR", 0x80, 0x0F); }),
     {},
     {"31: 0F 40 21 03 05 0F 80 FF /6 copy"},
     0},
    {"WriteMemSFRAccumulator",
     act([] { ICE_WriteMem("SFR", 0xE0, 0x0F); }),
     {data({0x10})},
     {"32: 0F 40 21 02 04 81 FF /6 copy", "35: 0F 40 21 03 03 0B 0F FF /6 copy"},
     0},
    {"WriteMemIDATA",
     act([] { ICE_WriteMem("IDATA", 0x30, 0x0F); }),
     {},
     {"35: 0F 40 21 03 03 30 0F FF /6 copy"},
     0},
    {"WriteMemXDATA",
     act([] { ICE_WriteMem("XDATA", 0xFFFF, 0x0F); }),
     {},
     {"38: 0F 40 21 04 07 FF FF 0F FF /6 copy"},
     0},
    {"WriteMemLowerCaseSendsNothing", act([] { ICE_WriteMem("xdata", 0x30, 1); }), {}, {}, 0},

    // Breakpoints.
    {"ReadBPSlot0",
     [] { return ICE_ReadBP(0); },
     {data({0x08, 0x00})},
     {"28: 0F 43 01 02 00 FF /7 copy"},
     0x0800},
    {"ReadBPSlot7",
     [] { return ICE_ReadBP(7); },
     {data({0x12, 0x34})},
     {"28: 0F 43 16 02 00 FF /7 copy"},
     0x1234},
    {"ReadBPBeyondSlot7SendsNothing", [] { return ICE_ReadBP(8); }, {}, {}, 0},
    {"FindBPReadsEnabledSlotsOnly",
     [] { return ICE_FindBP(0x0800); },
     {data({0x05}), data({0x01, 0x23}), data({0x08, 0x00})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy",
      "28: 0F 43 07 02 00 FF /7 copy"},
     2},
    {"FindBPNoneEnabled",
     [] { return ICE_FindBP(0x0800); },
     {data({0x00})},
     {"29: 0F 41 18 01 00 FF /6 copy"},
     255},
    {"SetBPAlreadySetSendsOnlyFind",
     [] { return ICE_SetBP(0x0800); },
     {data({0x01}), data({0x08, 0x00})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy"},
     1},
    {"SetBPTakesLowestFreeSlot",
     [] { return ICE_SetBP(0x0800); },
     {data({0x03}), data({0x01, 0x00}), data({0x02, 0x00}), data({0x03})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy",
      "28: 0F 43 04 02 00 FF /7 copy", "29: 0F 41 18 01 00 FF /6 copy",
      "26: 0F 42 07 02 08 00 FF /6 copy", "27: 0F 40 18 01 07 FF /6 copy"},
     1},
    {"SetBPUsesOnlyLow16Bits",
     [] { return ICE_SetBP(0xFF01ABCD); },
     {data({0x00}), data({0x00})},
     {"29: 0F 41 18 01 00 FF /6 copy", "29: 0F 41 18 01 00 FF /6 copy",
      "26: 0F 42 01 02 AB CD FF /6 copy", "27: 0F 40 18 01 01 FF /6 copy"},
     1},
    {"SetBPAllSlotsTakenChangesNothing",
     [] { return ICE_SetBP(0x0800); },
     std::vector<FakeAnswer>{data({0xFF})} + std::vector<FakeAnswer>(8, data({0x01, 0x00})) +
         std::vector<FakeAnswer>{data({0xFF})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy",
      "28: 0F 43 04 02 00 FF /7 copy", "28: 0F 43 07 02 00 FF /7 copy",
      "28: 0F 43 0A 02 00 FF /7 copy", "28: 0F 43 0D 02 00 FF /7 copy",
      "28: 0F 43 10 02 00 FF /7 copy", "28: 0F 43 13 02 00 FF /7 copy",
      "28: 0F 43 16 02 00 FF /7 copy", "29: 0F 41 18 01 00 FF /6 copy"},
     0},
    {"ClearBPDisablesAndZeroesItsSlot",
     act([] { ICE_ClearBP(0x0800); }),
     {data({0x03}), data({0x01, 0x00}), data({0x08, 0x00}), data({0x03})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy",
      "28: 0F 43 04 02 00 FF /7 copy", "29: 0F 41 18 01 00 FF /6 copy",
      "27: 0F 40 18 01 01 FF /6 copy", "26: 0F 42 04 02 00 00 FF /6 copy"},
     0},
    {"ClearBPNotHeldSendsOnlyFind",
     act([] { ICE_ClearBP(0x0800); }),
     {data({0x01}), data({0x01, 0x00})},
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy"},
     0},
    {"ClearAllBP",
     act(ICE_ClearAllBP),
     {},
     {"27: 0F 40 18 01 00 FF /6 copy", "26: 0F 42 01 02 00 00 FF /6 copy",
      "26: 0F 42 04 02 00 00 FF /6 copy", "26: 0F 42 07 02 00 00 FF /6 copy",
      "26: 0F 42 0A 02 00 00 FF /6 copy", "26: 0F 42 0D 02 00 00 FF /6 copy",
      "26: 0F 42 10 02 00 00 FF /6 copy", "26: 0F 42 13 02 00 00 FF /6 copy",
      "26: 0F 42 16 02 00 00 FF /6 copy"},
     0},

    // Failed exchanges: nothing stale is passed off as data, nothing is written from a
    // value that could not be read.
    {"FailedReadAnswersZero", [] { return ICE_ReadSFR(0x90); }, Refusals(20), {}, 0},
    {"WritePCHalfWrittenFails",
     [] { return ICE_WritePC(0x1234); },
     Refusals(20),
     {"31: 0F 40 21 03 05 12 F5 FF /6 copy"},
     0},
    {"WriteSFRAccumulatorWithoutSPWritesNothing",
     act([] { ICE_WriteSFR(0xE0, 0x12); }),
     Refusals(20),
     {},
     0},
    {"SetBPWithoutMaskWritesNothing",
     [] { return ICE_SetBP(0x0800); },
     std::vector<FakeAnswer>{data({0x00})} + Refusals(20),
     {"29: 0F 41 18 01 00 FF /6 copy"},
     0},
    {"SetBPAddressNotWrittenLeavesSlotDisabled",
     [] { return ICE_SetBP(0x0800); },
     std::vector<FakeAnswer>{data({0x00}), data({0x00})} + Refusals(20),
     {"29: 0F 41 18 01 00 FF /6 copy", "29: 0F 41 18 01 00 FF /6 copy"},
     0},
    {"ClearBPWithoutMaskWritesNothing",
     act([] { ICE_ClearBP(0x0800); }),
     std::vector<FakeAnswer>{data({0x01}), data({0x08, 0x00})} + Refusals(20),
     {"29: 0F 41 18 01 00 FF /6 copy", "28: 0F 43 01 02 00 FF /7 copy"},
     0},
};

// GoogleTest finds this overload by argument type and uses it to show the parameter. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.Name; }

class Frames : public testing::TestWithParam<FrameCase> {};

// The script has to be in place before the operation runs, because unscripted exchanges succeed
// with zeros and would hide the case under test.
TEST_P(Frames, SendsExactExchangesAndReadsReplies) {
    FakeLink link;
    link.Script(GetParam().Answers);
    // Run is called inside this check and produces the traffic, so the comparison of Calls has to
    // come after it.
    EXPECT_EQ(GetParam().Run(), GetParam().Result);
    EXPECT_EQ(link.Calls, GetParam().Sent);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, Frames, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FrameCase> &info) {
                             // Without this generator the tests would be numbered by their
                             // position, and adding a row in the middle would rename those after
                             // it.
                             return std::string(info.param.Name);
                         });

// Accesses to SFR 0xE0 are turned into internal memory accesses at the stack pointer minus 5,
// modulo 256. Exchange 32 answers 0x40 here, which gives address 0x3B; in the table above 0x02
// wraps round to 0xFD. A direct access would have 0xE0 as the last byte before the closing FF,
// since an SFR write sends the value before the address, so one search for E0 FF covers reads and
// writes.
TEST(FramesAccumulator, NoFrameEverAddressesSfrE0) {
    FakeLink link;
    link.DataFor[32] = {0x40};
    ICE_ReadMem("SFR", 0xE0);
    // The values written must not be 0xE0: a write to internal memory ends with the value and then
    // FF, so such a value would match the search below by itself.
    ICE_WriteMem("SFR", 0xE0, 0x01);
    ICE_ReadSFR(0xE0);
    ICE_WriteSFR(0xE0, 0x02);
    // Without this check the loop would pass with nothing to look at if the operations had sent no
    // frames.
    ASSERT_FALSE(link.Calls.empty());
    for (const std::string &call : link.Calls)
        EXPECT_EQ(call.find("E0 FF"), std::string::npos) << call;
}

} // namespace
