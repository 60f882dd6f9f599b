// What SDCC's debug records (.cdb) and linker map (.map) say about a program: modules,
// functions, variables with their types and places, and the C line table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace debuginfo {

enum class AddressSpace : uint8_t {
    None,     // no place the debugger can read
    Generic,  // pointers only: the space travels in the pointer's third byte
    Data,     // internal RAM 0x00-0x7F, direct
    Idata,    // internal RAM 0x00-0xFF, indirect
    Xdata,    // external RAM
    Pdata,    // a 256-byte page of external RAM
    Code,     // code memory
    Bit,      // bit addresses
    Sfr,      // special function registers
    Register, // R0-R7 of a bank: the address is the register's internal RAM address
    Stack,    // internal RAM, relative to the frame pointer _bp
};

enum class TypeKind : uint8_t {
    Void,
    Char,
    Short,
    Int,
    Long,
    Float,
    Bitfield, // also SDCC's __bit variables: one bit wide
    Sbit,
    Pointer,
    Array,
    Struct,
    Function,
    Unknown,
};

struct Type {
    TypeKind Kind = TypeKind::Unknown;
    bool Unsigned = false;
    AddressSpace PointsInto = AddressSpace::Generic; // pointers
    int Count = 0;                                   // arrays
    int BitStart = 0, BitWidth = 0;                  // bitfields
    std::string StructName;
    std::shared_ptr<const Type> Element; // pointee, array element, function result
};
using TypeRef = std::shared_ptr<const Type>;

struct Member {
    std::string Name;
    int Offset = 0;
    TypeRef Type;
};

struct StructType {
    std::string Name;
    std::vector<Member> Members; // in declaration order
    int Size = 0;
};

enum class SymbolScope : uint8_t { Global, File, Local };

struct Symbol {
    std::string Name;
    SymbolScope Scope = SymbolScope::Global;
    std::string Module;   // file statics and locals
    std::string Function; // locals and parameters
    int Level = 0, Block = 0;
    TypeRef Type;
    AddressSpace Space = AddressSpace::None;
    std::optional<uint32_t> Address; // from the linker's records
    std::vector<int> Registers;      // R numbers, low byte first
    int StackOffset = 0;             // from _bp, for AddressSpace::Stack
};

struct Function {
    std::string Name;
    std::string Module;
    bool FileScope = false; // static
    std::optional<uint16_t> Entry;
    std::optional<uint16_t> End; // the address of its last instruction
    int Interrupt = -1;          // vector number of an interrupt handler
    int RegisterBank = 0;
    bool Reentrant = false; // keeps locals or parameters on the stack
    TypeRef Type;
};

struct LineRecord {
    std::string File; // base name, as SDCC writes it
    int Line = 0;
    int Level = 0, Block = 0;
    uint16_t Address = 0;
};

struct AsmLineRecord {
    std::string Module;
    int Line = 0;
    uint16_t Address = 0;
};

// A local that has a linker address but no symbol record: SDCC writes no S: record for
// the locals and parameters of functions whose data it overlays.
struct UntypedLocal {
    std::string Module, Function, Name;
    uint32_t Address = 0;
};

struct DebugInfo {
    std::string CdbFile, MapFile;
    std::vector<std::string> Modules;
    std::vector<Function> Functions;
    std::vector<Symbol> Symbols;
    std::map<std::string, StructType> Structs;
    std::vector<LineRecord> Lines; // in the order of the file
    std::vector<AsmLineRecord> AsmLines;
    std::vector<UntypedLocal> UntypedLocals;
    std::map<std::string, uint32_t> MapSymbols; // assembler names: "_bp", "__start__stack"
};

} // namespace debuginfo
