/*
 * Checks the text given for decoded 8051 instructions. The bytes of a case pass through
 * Isa_Decode, and the resulting Instruction goes to Disasm_Text, whose whole string is compared.
 * The table covers operand forms without a namer, while the last test supplies one and checks
 * where its names appear.
 */
#include "mcs51isa/disassembler.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace mcs51isa;

namespace {

struct TextCase {
    const char *Name;
    uint16_t Address;
    std::vector<uint8_t> Bytes;
    const char *Text;
};

std::string textOf(uint16_t address, const std::vector<uint8_t> &bytes,
                   const CodeNamer &nameCode = {}) {
    // The decoder asks by code address, and the difference is cut to 16 bits to give an index into
    // the bytes: for code at 0x0010, address 0x0012 reads index 2. at() throws if the decoder
    // reads past the bytes of the case.
    const Instruction in = Isa_Decode(
        address, [&](uint16_t at) { return bytes.at(static_cast<uint16_t>(at - address)); });
    return Disasm_Text(in, nameCode);
}

void PrintTo(const TextCase &c, std::ostream *out) { *out << c.Name; }

class DisassemblerText : public testing::TestWithParam<TextCase> {};

TEST_P(DisassemblerText, Reads) {
    const TextCase &c = GetParam();
    EXPECT_EQ(textOf(c.Address, c.Bytes), c.Text);
}

// Jump targets count from the end of the instruction: at 0x0010 the three-byte cjne with offset
// 0xFD, or -3, goes back to 0x0010. A bit address from 0x80 up splits into a register address and
// a bit number, so 0xC9 becomes 0xc8.1 when the register has no name.
INSTANTIATE_TEST_SUITE_P(
    Instructions, DisassemblerText,
    testing::Values(TextCase{"Immediate", 0, {0x74, 0x5A}, "mov a,#0x5a"},
                    TextCase{"LongCall", 0, {0x12, 0x00, 0x85}, "lcall 0x0085"},
                    TextCase{"ShortJump", 0x0004, {0x80, 0x00}, "sjmp 0x0006"},
                    TextCase{"SfrByName", 0, {0x75, 0x81, 0x09}, "mov SP,#0x09"},
                    TextCase{"RamByAddress", 0, {0xE5, 0x08}, "mov a,0x08"},
                    TextCase{"SfrWithoutName", 0, {0xE5, 0xC8}, "mov a,0xc8"},
                    TextCase{"DirectToDirect", 0, {0x85, 0x08, 0x90}, "mov P1,0x08"},
                    TextCase{"NamedBit", 0, {0xD2, 0x8C}, "setb TR0"},
                    TextCase{"CarryBit", 0, {0xC2, 0xD7}, "clr CY"},
                    TextCase{"PortBit", 0, {0xB2, 0x93}, "cpl P1.3"},
                    TextCase{"AccumulatorBit", 0, {0x30, 0xE7, 0x00}, "jnb ACC.7,0x0003"},
                    TextCase{"UnnamedBitOfNamedSfr", 0, {0xD2, 0xAE}, "setb IE.6"},
                    TextCase{"BitOfUnnamedSfr", 0, {0xC2, 0xC9}, "clr 0xc8.1"},
                    TextCase{"RamBit", 0, {0xD2, 0x05}, "setb 0x05"},
                    TextCase{"InvertedBit", 0, {0xA0, 0xAF}, "orl c,/EA"},
                    TextCase{"IndirectRegister", 0, {0xA7, 0x30}, "mov @r1,0x30"},
                    TextCase{"CompareAndJump", 0x0010, {0xBF, 0x03, 0xFD}, "cjne r7,#0x03,0x0010"},
                    TextCase{"Dptr16", 0, {0x90, 0x00, 0x8C}, "mov dptr,#0x008c"},
                    TextCase{"CodeRead", 0, {0x93}, "movc a,@a+dptr"},
                    TextCase{"IndirectJump", 0, {0x73}, "jmp @a+dptr"},
                    TextCase{"ExternalWrite", 0, {0xF0}, "movx @dptr,a"},
                    TextCase{"Multiply", 0, {0xA4}, "mul ab"},
                    TextCase{"Reserved", 0, {0xA5}, "reserved"},
                    TextCase{"NoOperands", 0, {0x22}, "ret"}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.Name; });

TEST(DisassemblerNames, TargetNamedByTheCaller) {
    const std::map<uint16_t, std::string> names = {{0x0085, "tick"}};
    const CodeNamer nameCode = [&](uint16_t address) {
        const auto found = names.find(address);
        // An empty string means that the address has no name, and the text then ends after the
        // address without angle brackets.
        return found == names.end() ? std::string() : found->second;
    };
    EXPECT_EQ(textOf(0, {0x12, 0x00, 0x85}, nameCode), "lcall 0x0085 <tick>");
    EXPECT_EQ(textOf(0, {0x12, 0x00, 0x86}, nameCode), "lcall 0x0086");
    // Only code targets are named, never data addresses that happen to match.
    EXPECT_EQ(textOf(0, {0x75, 0x85, 0x01}, nameCode), "mov 0x85,#0x01");
}

} // namespace
