// The records SDCC wrote for programs/*.c, read back; addresses are checked against the
// linker's own map where it lists them.
#include "debugged_program.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/types.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace debuginfo;

namespace {

// Both name and function must match exactly. The default "" picks globals and statics, whose
// Function is empty, so a local such as total is found only with its function given. The result
// points into the program's own symbol list, or is null when nothing matches.
const Symbol *find(const std::string &name, const std::string &function = "") {
    for (const Symbol &symbol : DebuggedProgram_Info().Symbols)
        if (symbol.Name == name && symbol.Function == function)
            return &symbol;
    return nullptr;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. A missing name is recorded as a failure and 0 is returned, so the
// caller can go on.
uint32_t mapAddress(const std::string &name) {
    const auto &symbols = DebuggedProgram_Info().MapSymbols;
    const auto found = symbols.find(name);
    EXPECT_NE(found, symbols.end()) << name << " is not in the map";
    return found == symbols.end() ? 0 : found->second;
}

TEST(Reader, ModulesInLinkOrder) {
    EXPECT_EQ(DebuggedProgram_Info().Modules, (std::vector<std::string>{"main", "board", "stack"}));
}

// Interrupt is -1 for a function that is not an interrupt handler; 0 could not serve for that, as
// it is a valid interrupt number on the 8051.
struct FunctionCase {
    const char *Name;
    const char *Module;
    bool FileScope;
    int Interrupt;
    int RegisterBank;
    bool Reentrant;
    const char *Returns;
};

void PrintTo(const FunctionCase &c, std::ostream *out) { *out << c.Name; }

// The suite runs once for each row of the table below, looking the function up by its C name.
class Functions : public testing::TestWithParam<FunctionCase> {};

TEST_P(Functions, Records) {
    const FunctionCase &c = GetParam();
    const Function *function = Functions_Find(DebuggedProgram_Info(), c.Name);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Module, c.Module);
    EXPECT_EQ(function->FileScope, c.FileScope);
    EXPECT_EQ(function->Interrupt, c.Interrupt);
    EXPECT_EQ(function->RegisterBank, c.RegisterBank);
    EXPECT_EQ(function->Reentrant, c.Reentrant);
    // The Type of a function is the function type itself, and its Element is the type it returns.
    EXPECT_EQ(Types_Name(*function->Type->Element), c.Returns);
    // Entry and End are optional, so they are checked before being dereferenced. ASSERT leaves the
    // test here if either is absent.
    ASSERT_TRUE(function->Entry && function->End);
    EXPECT_LT(*function->Entry, *function->End);
    // Statics are not in the map under their C name.
    if (!c.FileScope) {
        // SDCC puts an underscore before C names in the assembler and the linker, so main is
        // listed as _main.
        EXPECT_EQ(*function->Entry, mapAddress(std::string("_") + c.Name));
    }
}

// The rows differ where the records should differ: walk is static, timer0_isr has interrupt 1 and
// register bank 1, and the two functions of stack.c are reentrant.
INSTANTIATE_TEST_SUITE_P(
    Program, Functions,
    testing::Values(FunctionCase{"main", "main", false, -1, 0, false, "void"},
                    FunctionCase{"walk", "main", true, -1, 0, false, "int"},
                    FunctionCase{"twice", "main", false, -1, 0, false, "unsigned char"},
                    FunctionCase{"timer0_isr", "board", false, 1, 1, false, "void"},
                    FunctionCase{"scale", "stack", false, -1, 0, true, "int"},
                    FunctionCase{"sum_to", "stack", false, -1, 0, true, "long"}),
    [](const testing::TestParamInfo<FunctionCase> &info) { return info.param.Name; });

// HasAddress is false for symbols in registers, on the stack and in bit space. Those are described
// by a register list or a frame offset, or have no location at all.
struct SymbolCase {
    const char *Name;
    const char *Function; // "" for globals and statics
    SymbolScope Scope;
    AddressSpace Space;
    const char *Type;
    bool HasAddress;
};

void PrintTo(const SymbolCase &c, std::ostream *out) { *out << c.Function << c.Name; }

class Symbols : public testing::TestWithParam<SymbolCase> {};

TEST_P(Symbols, Records) {
    const SymbolCase &c = GetParam();
    const Symbol *symbol = find(c.Name, c.Function);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->Scope, c.Scope);
    EXPECT_EQ(symbol->Space, c.Space);
    EXPECT_EQ(Types_Name(*symbol->Type), c.Type);
    EXPECT_EQ(symbol->Address.has_value(), c.HasAddress);
    // Only globals are compared with the map. For statics and locals that have an address, the
    // test checks just that one is present.
    if (c.HasAddress && c.Scope == SymbolScope::Global) {
        EXPECT_EQ(*symbol->Address, mapAddress(std::string("_") + c.Name));
    }
}

using S = SymbolScope;
using A = AddressSpace;
// Space is where the variable itself sits, not what it points to: cursor lies in data while its
// type points into xdata. The const of table does not show in its type. The parameters of mix are
// split, with a in a register and b in data.
INSTANTIATE_TEST_SUITE_P(
    Program, Symbols,
    testing::Values(SymbolCase{"counter", "", S::Global, A::Data, "unsigned char", true},
                    SymbolCase{"level", "", S::Global, A::Idata, "int", true},
                    SymbolCase{"origin", "", S::Global, A::Xdata, "struct point", true},
                    SymbolCase{"table", "", S::Global, A::Code, "unsigned char [8]", true},
                    SymbolCase{"cursor", "", S::Global, A::Data, "unsigned char __xdata *", true},
                    SymbolCase{"ratio", "", S::Global, A::Data, "float", true},
                    // SDCC gives __bit variables no address.
                    SymbolCase{"ready", "", S::Global, A::Bit, "__bit", false},
                    SymbolCase{"hidden", "", S::File, A::Data, "unsigned int", true},
                    SymbolCase{"ticks", "", S::File, A::Idata, "unsigned char", true},
                    SymbolCase{"name", "", S::File, A::Code, "unsigned char [3]", true},
                    SymbolCase{"b", "mix", S::Local, A::Data, "unsigned char", true},
                    SymbolCase{"kept", "mix", S::Local, A::Data, "unsigned char", true},
                    SymbolCase{"a", "mix", S::Local, A::Register, "unsigned char", false},
                    SymbolCase{"value", "scale", S::Local, A::Register, "int", false},
                    SymbolCase{"factor", "scale", S::Local, A::Stack, "unsigned char", false},
                    SymbolCase{"total", "sum_to", S::Local, A::Stack, "long", false}),
    [](const testing::TestParamInfo<SymbolCase> &info) {
        // gtest needs a unique name for each case, made of letters, digits and underscores. A
        // local becomes mix_kept, while a global has an empty Function, so the separator is left
        // out and the name is just counter.
        return std::string(info.param.Function) + (*info.param.Function ? "_" : "") +
               info.param.Name;
    });

// main.c and board.c both include <8051.h>, so both declare the ports.
TEST(Reader, GlobalsDeclaredByEveryModuleAppearOnce) {
    // The records are counted rather than looked up, because find returns the first match and
    // would not notice a duplicate.
    const auto &symbols = DebuggedProgram_Info().Symbols;
    EXPECT_EQ(std::count_if(symbols.begin(), symbols.end(),
                            [](const Symbol &symbol) { return symbol.Name == "P1"; }),
              1);
    // 0x90 is the fixed address of port P1 on the 8051. The comparison is made on the optional
    // itself, so an absent address fails the test.
    EXPECT_EQ(find("P1")->Address, 0x90u);
}

// The list runs from the low byte up: value has its low byte in r6 and its high byte in r7.
// Anything that assembles the number from registers relies on this order.
TEST(Reader, RegistersLowByteFirst) {
    const Symbol *value = find("value", "scale");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Registers, (std::vector<int>{6, 7}));
    // result does have a symbol record; it just names no registers, so an empty list is valid for
    // a local.
    EXPECT_TRUE(find("result", "scale")->Registers.empty());
}

// The 8051 stack grows upwards. The caller pushes factor, then come two bytes of return address
// and the saved _bp, which the frame pointer points at. That puts factor at -3, and the first
// local of sum_to starts just above, at 1.
TEST(Reader, StackOffsetsFromTheFramePointer) {
    EXPECT_EQ(find("factor", "scale")->StackOffset, -3);
    EXPECT_EQ(find("total", "sum_to")->StackOffset, 1);
}

// SDCC adds no padding for the 8051: x takes bytes 0 and 1, y takes byte 2, and tag starts at the
// odd offset 3. The size is 2 + 1 + 4 = 7.
TEST(Reader, StructMembersWithOffsets) {
    const auto &structs = DebuggedProgram_Info().Structs;
    ASSERT_EQ(structs.count("point"), 1u);
    const StructType &point = structs.at("point");
    // This must be an ASSERT, as the loop below indexes Members by the length of the expected
    // list.
    ASSERT_EQ(point.Members.size(), 3u);
    const std::vector<std::tuple<std::string, int, std::string>> expected = {
        {"x", 0, "int"}, {"y", 2, "signed char"}, {"tag", 3, "unsigned long"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(point.Members[i].Name, std::get<0>(expected[i]));
        EXPECT_EQ(point.Members[i].Offset, std::get<1>(expected[i]));
        EXPECT_EQ(Types_Name(*point.Members[i].Type), std::get<2>(expected[i]));
    }
    EXPECT_EQ(point.Size, 7);
}

// An overlaid function's locals have linker addresses but no symbol records.
TEST(Reader, LocalsOfOverlaidFunctionKeepOnlyTheirAddresses) {
    // parts must be absent from Symbols and present in UntypedLocals. Code that wants every local
    // of a function therefore has to look in both lists.
    const DebugInfo &info = DebuggedProgram_Info();
    EXPECT_EQ(find("parts", "twice"), nullptr);
    const auto parts = std::find_if(info.UntypedLocals.begin(), info.UntypedLocals.end(),
                                    [](const UntypedLocal &l) { return l.Name == "parts"; });
    // Stops the test before the end iterator would be dereferenced.
    ASSERT_NE(parts, info.UntypedLocals.end());
    EXPECT_EQ(parts->Function, "twice");
    EXPECT_EQ(parts->Module, "main");
}

// _bp holds the frame pointer, the base that the offsets of stack locals are counted from, so
// those locals cannot be located without it.
TEST(Reader, MapNamesTheFramePointerAndTheStack) {
    const auto &symbols = DebuggedProgram_Info().MapSymbols;
    EXPECT_EQ(symbols.count("_bp"), 1u);
    EXPECT_EQ(symbols.count("__start__stack"), 1u);
}

TEST(Reader, LineRecordsNameTheSourceFile) {
    // File has to equal the bare file name with no folder in front. Records for C lines and for
    // assembler lines are kept in separate lists, so the second is checked on its own.
    const DebugInfo &info = DebuggedProgram_Info();
    for (const char *file : {"main.c", "board.c", "stack.c"})
        EXPECT_TRUE(std::any_of(info.Lines.begin(), info.Lines.end(), [&](const LineRecord &r) {
            return r.File == file;
        })) << file;
    EXPECT_FALSE(info.AsmLines.empty());
}

} // namespace
