/*
 * Holds the instruction set as a constant table with one row for each possible opcode byte, and
 * hands out rows by index. The decoder takes the length and operand kinds from a row to split up
 * the bytes, and the text printer takes the mnemonic from the same row, so both agree on what an
 * opcode is. The table is fixed at compile time and nothing modifies it, so lookups need no setup,
 * no locking and no order of calls. A wrong row shows up both in the printed text and in where the
 * next instruction is taken to begin.
 */
#include "mcs51isa/opcodes.h"

namespace mcs51isa {

namespace {

using enum OperandKind;

// A row's position is its opcode; the hex comments only help the reader, so a row inserted or
// dropped shifts every later one. The first number is the length including the opcode, and must
// equal one plus the bytes its operands take: cjne a,#data,rel is 1 + 1 + 1 = 3. The second is the
// machine cycles of the classic 8051, 4 for mul and div. Operands stand in assembler order,
// destination first. Rn rows come in eights and AtRi rows in pairs, since the register number is
// read from the opcode's low three bits or lowest bit.
constexpr std::array<OpcodeInfo, 256> Opcodes = {{
    {"nop", 1, 1, {}},                           // 00
    {"ajmp", 2, 2, {Addr11}},                    // 01
    {"ljmp", 3, 2, {Addr16}},                    // 02
    {"rr", 1, 1, {A}},                           // 03
    {"inc", 1, 1, {A}},                          // 04
    {"inc", 2, 1, {Direct}},                     // 05
    {"inc", 1, 1, {AtRi}},                       // 06
    {"inc", 1, 1, {AtRi}},                       // 07
    {"inc", 1, 1, {Rn}},                         // 08
    {"inc", 1, 1, {Rn}},                         // 09
    {"inc", 1, 1, {Rn}},                         // 0A
    {"inc", 1, 1, {Rn}},                         // 0B
    {"inc", 1, 1, {Rn}},                         // 0C
    {"inc", 1, 1, {Rn}},                         // 0D
    {"inc", 1, 1, {Rn}},                         // 0E
    {"inc", 1, 1, {Rn}},                         // 0F
    {"jbc", 3, 2, {Bit, Relative}},              // 10
    {"acall", 2, 2, {Addr11}},                   // 11
    {"lcall", 3, 2, {Addr16}},                   // 12
    {"rrc", 1, 1, {A}},                          // 13
    {"dec", 1, 1, {A}},                          // 14
    {"dec", 2, 1, {Direct}},                     // 15
    {"dec", 1, 1, {AtRi}},                       // 16
    {"dec", 1, 1, {AtRi}},                       // 17
    {"dec", 1, 1, {Rn}},                         // 18
    {"dec", 1, 1, {Rn}},                         // 19
    {"dec", 1, 1, {Rn}},                         // 1A
    {"dec", 1, 1, {Rn}},                         // 1B
    {"dec", 1, 1, {Rn}},                         // 1C
    {"dec", 1, 1, {Rn}},                         // 1D
    {"dec", 1, 1, {Rn}},                         // 1E
    {"dec", 1, 1, {Rn}},                         // 1F
    {"jb", 3, 2, {Bit, Relative}},               // 20
    {"ajmp", 2, 2, {Addr11}},                    // 21
    {"ret", 1, 2, {}},                           // 22
    {"rl", 1, 1, {A}},                           // 23
    {"add", 2, 1, {A, Immediate}},               // 24
    {"add", 2, 1, {A, Direct}},                  // 25
    {"add", 1, 1, {A, AtRi}},                    // 26
    {"add", 1, 1, {A, AtRi}},                    // 27
    {"add", 1, 1, {A, Rn}},                      // 28
    {"add", 1, 1, {A, Rn}},                      // 29
    {"add", 1, 1, {A, Rn}},                      // 2A
    {"add", 1, 1, {A, Rn}},                      // 2B
    {"add", 1, 1, {A, Rn}},                      // 2C
    {"add", 1, 1, {A, Rn}},                      // 2D
    {"add", 1, 1, {A, Rn}},                      // 2E
    {"add", 1, 1, {A, Rn}},                      // 2F
    {"jnb", 3, 2, {Bit, Relative}},              // 30
    {"acall", 2, 2, {Addr11}},                   // 31
    {"reti", 1, 2, {}},                          // 32
    {"rlc", 1, 1, {A}},                          // 33
    {"addc", 2, 1, {A, Immediate}},              // 34
    {"addc", 2, 1, {A, Direct}},                 // 35
    {"addc", 1, 1, {A, AtRi}},                   // 36
    {"addc", 1, 1, {A, AtRi}},                   // 37
    {"addc", 1, 1, {A, Rn}},                     // 38
    {"addc", 1, 1, {A, Rn}},                     // 39
    {"addc", 1, 1, {A, Rn}},                     // 3A
    {"addc", 1, 1, {A, Rn}},                     // 3B
    {"addc", 1, 1, {A, Rn}},                     // 3C
    {"addc", 1, 1, {A, Rn}},                     // 3D
    {"addc", 1, 1, {A, Rn}},                     // 3E
    {"addc", 1, 1, {A, Rn}},                     // 3F
    {"jc", 2, 2, {Relative}},                    // 40
    {"ajmp", 2, 2, {Addr11}},                    // 41
    {"orl", 2, 1, {Direct, A}},                  // 42
    {"orl", 3, 2, {Direct, Immediate}},          // 43
    {"orl", 2, 1, {A, Immediate}},               // 44
    {"orl", 2, 1, {A, Direct}},                  // 45
    {"orl", 1, 1, {A, AtRi}},                    // 46
    {"orl", 1, 1, {A, AtRi}},                    // 47
    {"orl", 1, 1, {A, Rn}},                      // 48
    {"orl", 1, 1, {A, Rn}},                      // 49
    {"orl", 1, 1, {A, Rn}},                      // 4A
    {"orl", 1, 1, {A, Rn}},                      // 4B
    {"orl", 1, 1, {A, Rn}},                      // 4C
    {"orl", 1, 1, {A, Rn}},                      // 4D
    {"orl", 1, 1, {A, Rn}},                      // 4E
    {"orl", 1, 1, {A, Rn}},                      // 4F
    {"jnc", 2, 2, {Relative}},                   // 50
    {"acall", 2, 2, {Addr11}},                   // 51
    {"anl", 2, 1, {Direct, A}},                  // 52
    {"anl", 3, 2, {Direct, Immediate}},          // 53
    {"anl", 2, 1, {A, Immediate}},               // 54
    {"anl", 2, 1, {A, Direct}},                  // 55
    {"anl", 1, 1, {A, AtRi}},                    // 56
    {"anl", 1, 1, {A, AtRi}},                    // 57
    {"anl", 1, 1, {A, Rn}},                      // 58
    {"anl", 1, 1, {A, Rn}},                      // 59
    {"anl", 1, 1, {A, Rn}},                      // 5A
    {"anl", 1, 1, {A, Rn}},                      // 5B
    {"anl", 1, 1, {A, Rn}},                      // 5C
    {"anl", 1, 1, {A, Rn}},                      // 5D
    {"anl", 1, 1, {A, Rn}},                      // 5E
    {"anl", 1, 1, {A, Rn}},                      // 5F
    {"jz", 2, 2, {Relative}},                    // 60
    {"ajmp", 2, 2, {Addr11}},                    // 61
    {"xrl", 2, 1, {Direct, A}},                  // 62
    {"xrl", 3, 2, {Direct, Immediate}},          // 63
    {"xrl", 2, 1, {A, Immediate}},               // 64
    {"xrl", 2, 1, {A, Direct}},                  // 65
    {"xrl", 1, 1, {A, AtRi}},                    // 66
    {"xrl", 1, 1, {A, AtRi}},                    // 67
    {"xrl", 1, 1, {A, Rn}},                      // 68
    {"xrl", 1, 1, {A, Rn}},                      // 69
    {"xrl", 1, 1, {A, Rn}},                      // 6A
    {"xrl", 1, 1, {A, Rn}},                      // 6B
    {"xrl", 1, 1, {A, Rn}},                      // 6C
    {"xrl", 1, 1, {A, Rn}},                      // 6D
    {"xrl", 1, 1, {A, Rn}},                      // 6E
    {"xrl", 1, 1, {A, Rn}},                      // 6F
    {"jnz", 2, 2, {Relative}},                   // 70
    {"acall", 2, 2, {Addr11}},                   // 71
    {"orl", 2, 2, {C, Bit}},                     // 72
    {"jmp", 1, 2, {AtAPlusDptr}},                // 73
    {"mov", 2, 1, {A, Immediate}},               // 74
    {"mov", 3, 2, {Direct, Immediate}},          // 75
    {"mov", 2, 1, {AtRi, Immediate}},            // 76
    {"mov", 2, 1, {AtRi, Immediate}},            // 77
    {"mov", 2, 1, {Rn, Immediate}},              // 78
    {"mov", 2, 1, {Rn, Immediate}},              // 79
    {"mov", 2, 1, {Rn, Immediate}},              // 7A
    {"mov", 2, 1, {Rn, Immediate}},              // 7B
    {"mov", 2, 1, {Rn, Immediate}},              // 7C
    {"mov", 2, 1, {Rn, Immediate}},              // 7D
    {"mov", 2, 1, {Rn, Immediate}},              // 7E
    {"mov", 2, 1, {Rn, Immediate}},              // 7F
    {"sjmp", 2, 2, {Relative}},                  // 80
    {"ajmp", 2, 2, {Addr11}},                    // 81
    {"anl", 2, 2, {C, Bit}},                     // 82
    {"movc", 1, 2, {A, AtAPlusPc}},              // 83
    {"div", 1, 4, {AB}},                         // 84
    {"mov", 3, 2, {Direct, Direct}},             // 85
    {"mov", 2, 2, {Direct, AtRi}},               // 86
    {"mov", 2, 2, {Direct, AtRi}},               // 87
    {"mov", 2, 2, {Direct, Rn}},                 // 88
    {"mov", 2, 2, {Direct, Rn}},                 // 89
    {"mov", 2, 2, {Direct, Rn}},                 // 8A
    {"mov", 2, 2, {Direct, Rn}},                 // 8B
    {"mov", 2, 2, {Direct, Rn}},                 // 8C
    {"mov", 2, 2, {Direct, Rn}},                 // 8D
    {"mov", 2, 2, {Direct, Rn}},                 // 8E
    {"mov", 2, 2, {Direct, Rn}},                 // 8F
    {"mov", 3, 2, {Dptr, Immediate16}},          // 90
    {"acall", 2, 2, {Addr11}},                   // 91
    {"mov", 2, 2, {Bit, C}},                     // 92
    {"movc", 1, 2, {A, AtAPlusDptr}},            // 93
    {"subb", 2, 1, {A, Immediate}},              // 94
    {"subb", 2, 1, {A, Direct}},                 // 95
    {"subb", 1, 1, {A, AtRi}},                   // 96
    {"subb", 1, 1, {A, AtRi}},                   // 97
    {"subb", 1, 1, {A, Rn}},                     // 98
    {"subb", 1, 1, {A, Rn}},                     // 99
    {"subb", 1, 1, {A, Rn}},                     // 9A
    {"subb", 1, 1, {A, Rn}},                     // 9B
    {"subb", 1, 1, {A, Rn}},                     // 9C
    {"subb", 1, 1, {A, Rn}},                     // 9D
    {"subb", 1, 1, {A, Rn}},                     // 9E
    {"subb", 1, 1, {A, Rn}},                     // 9F
    {"orl", 2, 2, {C, NotBit}},                  // A0
    {"ajmp", 2, 2, {Addr11}},                    // A1
    {"mov", 2, 1, {C, Bit}},                     // A2
    {"inc", 1, 2, {Dptr}},                       // A3
    {"mul", 1, 4, {AB}},                         // A4
    {"reserved", 1, 1, {}},                      // A5
    {"mov", 2, 2, {AtRi, Direct}},               // A6
    {"mov", 2, 2, {AtRi, Direct}},               // A7
    {"mov", 2, 2, {Rn, Direct}},                 // A8
    {"mov", 2, 2, {Rn, Direct}},                 // A9
    {"mov", 2, 2, {Rn, Direct}},                 // AA
    {"mov", 2, 2, {Rn, Direct}},                 // AB
    {"mov", 2, 2, {Rn, Direct}},                 // AC
    {"mov", 2, 2, {Rn, Direct}},                 // AD
    {"mov", 2, 2, {Rn, Direct}},                 // AE
    {"mov", 2, 2, {Rn, Direct}},                 // AF
    {"anl", 2, 2, {C, NotBit}},                  // B0
    {"acall", 2, 2, {Addr11}},                   // B1
    {"cpl", 2, 1, {Bit}},                        // B2
    {"cpl", 1, 1, {C}},                          // B3
    {"cjne", 3, 2, {A, Immediate, Relative}},    // B4
    {"cjne", 3, 2, {A, Direct, Relative}},       // B5
    {"cjne", 3, 2, {AtRi, Immediate, Relative}}, // B6
    {"cjne", 3, 2, {AtRi, Immediate, Relative}}, // B7
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // B8
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // B9
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BA
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BB
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BC
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BD
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BE
    {"cjne", 3, 2, {Rn, Immediate, Relative}},   // BF
    {"push", 2, 2, {Direct}},                    // C0
    {"ajmp", 2, 2, {Addr11}},                    // C1
    {"clr", 2, 1, {Bit}},                        // C2
    {"clr", 1, 1, {C}},                          // C3
    {"swap", 1, 1, {A}},                         // C4
    {"xch", 2, 1, {A, Direct}},                  // C5
    {"xch", 1, 1, {A, AtRi}},                    // C6
    {"xch", 1, 1, {A, AtRi}},                    // C7
    {"xch", 1, 1, {A, Rn}},                      // C8
    {"xch", 1, 1, {A, Rn}},                      // C9
    {"xch", 1, 1, {A, Rn}},                      // CA
    {"xch", 1, 1, {A, Rn}},                      // CB
    {"xch", 1, 1, {A, Rn}},                      // CC
    {"xch", 1, 1, {A, Rn}},                      // CD
    {"xch", 1, 1, {A, Rn}},                      // CE
    {"xch", 1, 1, {A, Rn}},                      // CF
    {"pop", 2, 2, {Direct}},                     // D0
    {"acall", 2, 2, {Addr11}},                   // D1
    {"setb", 2, 1, {Bit}},                       // D2
    {"setb", 1, 1, {C}},                         // D3
    {"da", 1, 1, {A}},                           // D4
    {"djnz", 3, 2, {Direct, Relative}},          // D5
    {"xchd", 1, 1, {A, AtRi}},                   // D6
    {"xchd", 1, 1, {A, AtRi}},                   // D7
    {"djnz", 2, 2, {Rn, Relative}},              // D8
    {"djnz", 2, 2, {Rn, Relative}},              // D9
    {"djnz", 2, 2, {Rn, Relative}},              // DA
    {"djnz", 2, 2, {Rn, Relative}},              // DB
    {"djnz", 2, 2, {Rn, Relative}},              // DC
    {"djnz", 2, 2, {Rn, Relative}},              // DD
    {"djnz", 2, 2, {Rn, Relative}},              // DE
    {"djnz", 2, 2, {Rn, Relative}},              // DF
    {"movx", 1, 2, {A, AtDptr}},                 // E0
    {"ajmp", 2, 2, {Addr11}},                    // E1
    {"movx", 1, 2, {A, AtRi}},                   // E2
    {"movx", 1, 2, {A, AtRi}},                   // E3
    {"clr", 1, 1, {A}},                          // E4
    {"mov", 2, 1, {A, Direct}},                  // E5
    {"mov", 1, 1, {A, AtRi}},                    // E6
    {"mov", 1, 1, {A, AtRi}},                    // E7
    {"mov", 1, 1, {A, Rn}},                      // E8
    {"mov", 1, 1, {A, Rn}},                      // E9
    {"mov", 1, 1, {A, Rn}},                      // EA
    {"mov", 1, 1, {A, Rn}},                      // EB
    {"mov", 1, 1, {A, Rn}},                      // EC
    {"mov", 1, 1, {A, Rn}},                      // ED
    {"mov", 1, 1, {A, Rn}},                      // EE
    {"mov", 1, 1, {A, Rn}},                      // EF
    {"movx", 1, 2, {AtDptr, A}},                 // F0
    {"acall", 2, 2, {Addr11}},                   // F1
    {"movx", 1, 2, {AtRi, A}},                   // F2
    {"movx", 1, 2, {AtRi, A}},                   // F3
    {"cpl", 1, 1, {A}},                          // F4
    {"mov", 2, 1, {Direct, A}},                  // F5
    {"mov", 1, 1, {AtRi, A}},                    // F6
    {"mov", 1, 1, {AtRi, A}},                    // F7
    {"mov", 1, 1, {Rn, A}},                      // F8
    {"mov", 1, 1, {Rn, A}},                      // F9
    {"mov", 1, 1, {Rn, A}},                      // FA
    {"mov", 1, 1, {Rn, A}},                      // FB
    {"mov", 1, 1, {Rn, A}},                      // FC
    {"mov", 1, 1, {Rn, A}},                      // FD
    {"mov", 1, 1, {Rn, A}},                      // FE
    {"mov", 1, 1, {Rn, A}},                      // FF
}};

} // namespace

// An eight-bit index covers exactly the 256 rows, so no value can fall outside and no failure
// result is needed. Even A5, which has no instruction, yields a one-byte row without operands, so
// a decoder walking through data moves on by one byte. The reference points into the static table
// and stays valid for the whole run, so callers may keep it without copying. For example, 0x75
// returns the "mov" row with length 3 and the operands Direct and Immediate.
const OpcodeInfo &Isa_Opcode(uint8_t opcode) { return Opcodes[opcode]; }

} // namespace mcs51isa
