/*
 * Turns the type chains of SDCC's debug records into types and checks the C spelling and the size
 * in bytes that come back. A chain goes through Types_Parse first, and the resulting type is then
 * handed to Types_Name and Types_Size. A second test feeds in malformed chains, which must be
 * refused.
 */
#include "host/debuginfo/types.h"

#include <gtest/gtest.h>

using namespace debuginfo;

namespace {

// A chain has a size in braces, then derivations from the outermost inwards, then the base type
// and its sign. "{12}DA2d,DA3d,SI:S" is an array of 2 arrays of 3 ints, so 2 * 3 * 2 = 12 bytes.
struct ChainCase {
    const char *Name;
    const char *Chain;
    const char *Spelling;
    int Size;
};

void PrintTo(const ChainCase &c, std::ostream *out) { *out << c.Chain; }

class TypeChain : public testing::TestWithParam<ChainCase> {};

TEST_P(TypeChain, SpellingAndSize) {
    TypeRef type;
    ASSERT_TRUE(Types_Parse(GetParam().Chain, &type));
    EXPECT_EQ(Types_Name(*type), GetParam().Spelling);
    // An empty DebugInfo will do, because none of these chains names a struct whose size would
    // have to be looked up.
    EXPECT_EQ(Types_Size(*type, DebugInfo{}), GetParam().Size);
}

// A pointer's own space is spelled after its star: DX,DD gives "__data * __xdata *". In the last
// case the product is 65535 * 65535 * 4 = 17179344900, which does not fit in 32 bits, so the cap
// also has to hold against overflow.
INSTANTIATE_TEST_SUITE_P(
    Chains, TypeChain,
    testing::Values(
        ChainCase{"UnsignedChar", "{1}SC:U", "unsigned char", 1},
        ChainCase{"SignedChar", "{1}SC:S", "signed char", 1}, ChainCase{"Int", "{2}SI:S", "int", 2},
        ChainCase{"UnsignedShort", "{2}SS:U", "unsigned short", 2},
        ChainCase{"Long", "{4}SL:S", "long", 4}, ChainCase{"Float", "{4}SF:S", "float", 4},
        ChainCase{"Bit", "{1}SB0$1:U", "__bit", 1},
        ChainCase{"Bitfield", "{1}SB3$4:U", "unsigned int : 4", 1},
        ChainCase{"Array", "{6}DA6d,SC:U", "unsigned char [6]", 6},
        ChainCase{"ArrayOfArrays", "{12}DA2d,DA3d,SI:S", "int [2][3]", 12},
        ChainCase{"XdataPointer", "{2}DX,SC:U", "unsigned char __xdata *", 2},
        ChainCase{"CodePointer", "{2}DC,SI:S", "int __code *", 2},
        ChainCase{"IdataPointer", "{1}DI,SL:U", "unsigned long __idata *", 1},
        ChainCase{"GenericPointer", "{3}DG,SV:S", "void *", 3},
        ChainCase{"PointerToPointer", "{2}DX,DD,SC:U", "unsigned char __data * __xdata *", 2},
        ChainCase{"Function", "{2}DF,SI:S", "int ()", 2},
        // Only a malformed record is larger than a 64 KB space: capped there.
        ChainCase{"ArrayBeyondAnySpace", "{1}DA65535d,DA65535d,SL:S", "long [65535][65535]",
                  MaxObjectSize}),
    [](const testing::TestParamInfo<ChainCase> &info) { return info.param.Name; });

// In order: nothing at all, no size, no sign, an unknown sign, no base type, an array without a
// count, an unknown derivation, a bit field without a width, a struct without a name, and a stray
// letter before the colon.
TEST(TypeChain, MalformedChainsAreRefused) {
    TypeRef type;
    for (const char *chain : {"", "SC:U", "{1}SC", "{1}SC:X", "{1}:U", "{1}DA,SC:U", "{1}Q,SC:U",
                              "{1}SB1:U", "{1}ST:S", "{1}SCX:U"})
        EXPECT_FALSE(Types_Parse(chain, &type)) << chain;
}

} // namespace
