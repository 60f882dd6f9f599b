/*
 * Turns code bytes into an instruction with resolved operand values. The opcode byte selects a
 * table entry, which fixes how many bytes to fetch and which operands to extract; a cursor then
 * moves through the bytes as each operand takes its share. Address, length and bytes must be
 * filled in before any operand is evaluated, since branch targets depend on all three.
 */
#include "mcs51isa/instruction.h"

namespace mcs51isa {

namespace {

// MOV direct,direct is the one instruction whose operand bytes come in the opposite order
// to its assembler operands: source first, then destination.
constexpr uint8_t MovDirectDirect = 0x85;

// Kinds that yield 0 are implied by the opcode or held in its low bits. Addr11 takes one byte
// because its upper three bits sit in the opcode.
int bytesOf(OperandKind kind) {
    switch (kind) {
    case OperandKind::Direct:
    case OperandKind::Immediate:
    case OperandKind::Bit:
    case OperandKind::NotBit:
    case OperandKind::Addr11:
    case OperandKind::Relative:
        return 1;
    case OperandKind::Immediate16:
    case OperandKind::Addr16:
        return 2;
    default:
        return 0;
    }
}

// The operand's value from its first byte `at` in the instruction.
uint16_t valueOf(OperandKind kind, const Instruction &in, int at) {
    // Branch targets count from the following instruction, not from this one.
    const uint16_t next = static_cast<uint16_t>(in.Address + in.Length);
    switch (kind) {
    case OperandKind::Rn:
        return in.Bytes[0] & 0x07;
    case OperandKind::AtRi:
        return in.Bytes[0] & 0x01;
    case OperandKind::Immediate16:
    case OperandKind::Addr16:
        return static_cast<uint16_t>(in.Bytes[at] << 8 | in.Bytes[at + 1]);
    case OperandKind::Addr11:
        // The target stays in the 2 KB page of the next instruction. Bytes 31 40 at 0x0900: next
        // is 0x0902, giving 0x0800 | 0x0100 | 0x40 = 0x0940.
        return static_cast<uint16_t>((next & 0xF800) | (in.Bytes[0] & 0xE0) << 3 | in.Bytes[at]);
    case OperandKind::Relative:
        // The offset is signed: 80 FE at 0x0100 gives 0x0102 - 2 = 0x0100, a jump to itself.
        return static_cast<uint16_t>(next + static_cast<int8_t>(in.Bytes[at]));
    case OperandKind::Direct:
    case OperandKind::Immediate:
    case OperandKind::Bit:
    case OperandKind::NotBit:
        return in.Bytes[at];
    default:
        return 0; // A, C, DPTR and the like carry no value
    }
}

} // namespace

std::optional<uint16_t> Instruction::Target() const {
    // No opcode has more than one such operand, so the first match is the answer.
    for (int i = 0; i < OperandCount; ++i) {
        const OperandKind kind = Operands[i].Kind;
        if (kind == OperandKind::Addr11 || kind == OperandKind::Addr16 ||
            kind == OperandKind::Relative)
            return Operands[i].Value;
    }
    return std::nullopt;
}

Instruction Isa_Decode(uint16_t address, const CodeReader &readCode) {
    Instruction in;
    in.Address = address;
    in.Bytes[0] = readCode(address);
    const OpcodeInfo &info = Isa_Opcode(in.Bytes[0]);
    in.Length = info.Length;
    for (int i = 1; i < in.Length; ++i)
        in.Bytes[i] = readCode(static_cast<uint16_t>(address + i));
    int at = 1;
    for (const OperandKind kind : info.Operands) {
        if (kind == OperandKind::None)
            break;
        // For 85 30 40 the cursor values 1 and 2 become 2 and 1, so the operands read 0x40, 0x30:
        // destination first.
        const int first = in.Bytes[0] == MovDirectDirect ? 3 - at : at;
        in.Operands[in.OperandCount++] = {kind, valueOf(kind, in, first)};
        at += bytesOf(kind);
    }
    return in;
}

} // namespace mcs51isa
