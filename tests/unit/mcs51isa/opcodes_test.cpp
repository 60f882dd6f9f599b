// The opcode table against the instruction set's summary, written here a second time as a
// grid: row = high nibble, column = low nibble.
#include "mcs51isa/instruction.h"
#include "mcs51isa/opcodes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mcs51isa;

namespace {

constexpr const char *LengthGrid[16] = {
    "1231121111111111", // 0x: nop ajmp ljmp rr inc...
    "3231121111111111", // 1x: jbc acall lcall rrc dec...
    "3211221111111111", // 2x: jb ajmp ret rl add...
    "3211221111111111", // 3x: jnb acall reti rlc addc...
    "2223221111111111", // 4x: jc ajmp orl...
    "2223221111111111", // 5x: jnc acall anl...
    "2223221111111111", // 6x: jz ajmp xrl...
    "2221232222222222", // 7x: jnz acall orl c,bit jmp @a+dptr mov #data...
    "2221132222222222", // 8x: sjmp ajmp anl c,bit movc div mov direct,...
    "3221221111111111", // 9x: mov dptr acall mov bit,c movc subb...
    "2221112222222222", // Ax: orl c,/bit ajmp mov c,bit inc dptr mul reserved mov ...,direct
    "2221333333333333", // Bx: anl c,/bit acall cpl bit cpl c cjne...
    "2221121111111111", // Cx: push ajmp clr bit clr c swap xch...
    "2221131122222222", // Dx: pop acall setb bit setb c da djnz xchd djnz...
    "1211121111111111", // Ex: movx ajmp movx clr a mov a,...
    "1211121111111111", // Fx: movx acall movx cpl a mov ...,a
};

constexpr const char *CycleGrid[16] = {
    "1221111111111111", "2221111111111111", "2221111111111111", "2221111111111111",
    "2212111111111111", "2212111111111111", "2212111111111111", "2222121111111111",
    "2222422222222222", "2222111111111111", "2212412222222222", "2211222222222222",
    "2211111111111111", "2211121122222222", "2222111111111111", "2222111111111111",
};

int fromGrid(const char *const (&grid)[16], int opcode) {
    return grid[opcode >> 4][opcode & 0x0F] - '0';
}

TEST(Opcodes, EveryLengthMatchesTheSummary) {
    for (int opcode = 0; opcode < 256; ++opcode)
        EXPECT_EQ(Isa_Opcode(static_cast<uint8_t>(opcode)).Length, fromGrid(LengthGrid, opcode))
            << "opcode 0x" << std::hex << opcode;
}

TEST(Opcodes, EveryCycleCountMatchesTheSummary) {
    for (int opcode = 0; opcode < 256; ++opcode)
        EXPECT_EQ(Isa_Opcode(static_cast<uint8_t>(opcode)).Cycles, fromGrid(CycleGrid, opcode))
            << "opcode 0x" << std::hex << opcode;
}

TEST(Opcodes, ReservedOpcodeIsOneByteWithoutOperands) {
    const OpcodeInfo &info = Isa_Opcode(0xA5);
    EXPECT_STREQ(info.Mnemonic, "reserved");
    EXPECT_EQ(info.Length, 1);
    EXPECT_EQ(info.Operands[0], OperandKind::None);
}

// The bytes an instruction's operands take must add up to its length.
TEST(Opcodes, OperandsFillTheLength) {
    for (int opcode = 0; opcode < 256; ++opcode) {
        int bytes = 1;
        for (const OperandKind kind : Isa_Opcode(static_cast<uint8_t>(opcode)).Operands) {
            if (kind == OperandKind::Immediate16 || kind == OperandKind::Addr16)
                bytes += 2;
            else if (kind == OperandKind::Direct || kind == OperandKind::Immediate ||
                     kind == OperandKind::Bit || kind == OperandKind::NotBit ||
                     kind == OperandKind::Addr11 || kind == OperandKind::Relative)
                bytes += 1;
        }
        EXPECT_EQ(bytes, Isa_Opcode(static_cast<uint8_t>(opcode)).Length)
            << "opcode 0x" << std::hex << opcode;
    }
}

struct DecodeCase {
    const char *Name;
    uint16_t Address;
    std::vector<uint8_t> Bytes;
    std::vector<Operand> Operands;
};

void PrintTo(const DecodeCase &c, std::ostream *out) { *out << c.Name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, OperandValues) {
    const DecodeCase &c = GetParam();
    const Instruction in = Isa_Decode(c.Address, [&](uint16_t address) {
        const size_t at = static_cast<uint16_t>(address - c.Address);
        return at < c.Bytes.size() ? c.Bytes[at] : uint8_t{0xEE};
    });
    ASSERT_EQ(in.Length, c.Bytes.size());
    ASSERT_EQ(in.OperandCount, static_cast<int>(c.Operands.size()));
    for (int i = 0; i < in.OperandCount; ++i) {
        EXPECT_EQ(in.Operands[i].Kind, c.Operands[i].Kind) << "operand " << i;
        EXPECT_EQ(in.Operands[i].Value, c.Operands[i].Value) << "operand " << i;
    }
}

using K = OperandKind;
INSTANTIATE_TEST_SUITE_P(
    Instructions, Decode,
    testing::Values(
        DecodeCase{"MovRegisterImmediate", 0, {0x7D, 0x5A}, {{K::Rn, 5}, {K::Immediate, 0x5A}}},
        DecodeCase{"MovIndirectDirect", 0, {0xA7, 0x30}, {{K::AtRi, 1}, {K::Direct, 0x30}}},
        // The source byte comes first in MOV direct,direct.
        DecodeCase{
            "MovDirectDirect", 0, {0x85, 0x08, 0x90}, {{K::Direct, 0x90}, {K::Direct, 0x08}}},
        DecodeCase{"MovDptr", 0, {0x90, 0x12, 0x34}, {{K::Dptr, 0}, {K::Immediate16, 0x1234}}},
        DecodeCase{"LcallTarget", 0, {0x12, 0x00, 0x85}, {{K::Addr16, 0x0085}}},
        DecodeCase{"SjmpBackwards", 0x0085, {0x80, 0xF0}, {{K::Relative, 0x0077}}},
        DecodeCase{"SjmpForwardOverPageEnd", 0x00FE, {0x80, 0x10}, {{K::Relative, 0x0110}}},
        // AJMP takes its page from the address after it, here already in the next 2 KB.
        DecodeCase{"AjmpAtPageEnd", 0x07FE, {0xE1, 0x23}, {{K::Addr11, 0x0F23}}},
        DecodeCase{"AcallInPage", 0x1234, {0x51, 0x80}, {{K::Addr11, 0x1280}}},
        DecodeCase{"CjneTargetAfterThreeBytes",
                   0x0100,
                   {0xB5, 0x08, 0xFD},
                   {{K::A, 0}, {K::Direct, 0x08}, {K::Relative, 0x0100}}},
        DecodeCase{
            "JbcBitAndTarget", 0x0040, {0x10, 0x8D, 0x02}, {{K::Bit, 0x8D}, {K::Relative, 0x0045}}},
        DecodeCase{
            "DjnzWrapsAtTopOfCode", 0xFFFE, {0xD8, 0x01}, {{K::Rn, 0}, {K::Relative, 0x0001}}},
        DecodeCase{"AnlNotBit", 0, {0xB0, 0x22}, {{K::C, 0}, {K::NotBit, 0x22}}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return info.param.Name; });

} // namespace
