// Values printed as gdb prints C, natural and /x, from the bytes as they lie in memory.
#include "host/debuginfo/cdb_reader.h"
#include "host/debuginfo/types.h"
#include "host/debuginfo/values.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace debuginfo;

namespace {

// Bytes are in memory order, lowest address first. Natural and Hex are the two texts expected from
// the same bytes.
struct ValueCase {
    const char *Name;
    const char *Chain;
    std::vector<uint8_t> Bytes;
    const char *Natural;
    const char *Hex;
};

void PrintTo(const ValueCase &c, std::ostream *out) { *out << c.Name; }

// Supplies the struct that the chain STpoint refers to only by name. The static is filled on first
// use and shared by all cases. The lambda returns a value, so a parse failure can be reported with
// EXPECT but not with ASSERT.
const DebugInfo &withStructPoint() {
    static const DebugInfo info = [] {
        std::istringstream in(
            "M:main\nT:Fmain$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)"
            "({2}S:S$y$0_0$0({1}SC:S),Z,0,0)({3}S:S$tag$0_0$0({4}SL:U),Z,0,0)]\n");
        DebugInfo parsed;
        std::string error;
        EXPECT_TRUE(Cdb_Parse(in, "point.cdb", &parsed, &error)) << error;
        return parsed;
    }();
    return info;
}

class Values : public testing::TestWithParam<ValueCase> {};

// Both formats are taken from one parsed type. Leaving out the radix gives the natural form.
TEST_P(Values, Format) {
    const ValueCase &c = GetParam();
    TypeRef type;
    ASSERT_TRUE(Types_Parse(c.Chain, &type));
    EXPECT_EQ(Values_Format(withStructPoint(), *type, c.Bytes), c.Natural);
    EXPECT_EQ(Values_Format(withStructPoint(), *type, c.Bytes, Radix::Hex), c.Hex);
}

// Hex shows the stored bits without a sign, so the int -2 becomes 0xfffe. For the bit field SB2$3,
// 0x14 is binary 10100; dropping 2 bits leaves 101, and 3 bits of that are 5. The generic
// pointer's three bytes 12 00 40 read low byte first as 0x400012. Pointers look the same in both
// forms. One byte for a two-byte int gives a fixed text instead of a partial value.
INSTANTIATE_TEST_SUITE_P(
    Types, Values,
    testing::Values(
        ValueCase{"UnsignedChar", "{1}SC:U", {3}, "3", "0x3"},
        ValueCase{"SignedChar", "{1}SC:S", {0xFE}, "-2", "0xfe"},
        ValueCase{"IntLowByteFirst", "{2}SI:S", {0xFE, 0xFF}, "-2", "0xfffe"},
        ValueCase{"UnsignedInt", "{2}SI:U", {0x34, 0x12}, "4660", "0x1234"},
        ValueCase{"Long", "{4}SL:U", {0x78, 0x56, 0x34, 0x12}, "305419896", "0x12345678"},
        ValueCase{"NegativeLong", "{4}SL:S", {0xFF, 0xFF, 0xFF, 0xFF}, "-1", "0xffffffff"},
        ValueCase{"Bit", "{1}SB0$1:U", {1}, "1", "0x1"},
        ValueCase{"Bitfield", "{1}SB2$3:U", {0x14}, "5", "0x5"},
        ValueCase{"Array", "{4}DA4d,SC:U", {0, 1, 2, 3}, "{0, 1, 2, 3}", "{0x0, 0x1, 0x2, 0x3}"},
        ValueCase{"Struct",
                  "{7}STpoint:S",
                  {1, 0, 0xFE, 0x78, 0x56, 0x34, 0x12},
                  "{x = 1, y = -2, tag = 305419896}",
                  "{x = 0x1, y = 0xfe, tag = 0x12345678}"},
        ValueCase{"XdataPointer",
                  "{2}DX,SC:U",
                  {0x01, 0x00},
                  "(unsigned char __xdata *) 0x0001",
                  "(unsigned char __xdata *) 0x0001"},
        ValueCase{"GenericPointer",
                  "{3}DG,SC:U",
                  {0x12, 0x00, 0x40},
                  "(unsigned char *) 0x400012",
                  "(unsigned char *) 0x400012"},
        ValueCase{"Float",
                  "{4}SF:S",
                  {0, 0, 0x80, 0x3F},
                  "<float: not supported>",
                  "<float: not supported>"},
        ValueCase{"TooFewBytes", "{2}SI:S", {1}, "<unreadable>", "<unreadable>"}),
    [](const testing::TestParamInfo<ValueCase> &info) { return info.param.Name; });

} // namespace
