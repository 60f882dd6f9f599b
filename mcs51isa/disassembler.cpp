/*
 * Builds one line of assembler text from an already decoded instruction: the mnemonic, then each
 * operand in stored order, then an optional name for the jump target. It reads no code memory
 * itself; operand values arrive with targets already absolute, so printing needs no address
 * arithmetic.
 */
#include "mcs51isa/disassembler.h"

#include "mcs51isa/sfr_names.h"

#include <cstdio>

namespace mcs51isa {

namespace {

std::string printed(const char *format, unsigned value) {
    // The longest result from the formats used here, such as "#0x1234" or "@r65535", is seven
    // characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string directText(uint16_t address) {
    // A direct address comes from a single instruction byte, so the cast loses nothing. A null
    // name means the address is printed in hex.
    const char *name = Sfr_Name(static_cast<uint8_t>(address));
    return name ? name : printed("0x%02x", address);
}

std::string operandText(const Operand &operand) {
    const uint16_t value = operand.Value;
    switch (operand.Kind) {
    case OperandKind::A:
        return "a";
    case OperandKind::Rn:
        return printed("r%u", value);
    case OperandKind::Direct:
        return directText(value);
    case OperandKind::AtRi:
        return printed("@r%u", value);
    case OperandKind::Immediate:
        return printed("#0x%02x", value);
    case OperandKind::Immediate16:
        return printed("#0x%04x", value);
    case OperandKind::Addr11:
    case OperandKind::Addr16:
    case OperandKind::Relative:
        return printed("0x%04x", value);
    case OperandKind::Bit:
        return Sfr_BitName(static_cast<uint8_t>(value));
    case OperandKind::NotBit:
        return std::string("/").append(Sfr_BitName(static_cast<uint8_t>(value)));
    case OperandKind::C:
        return "c";
    case OperandKind::Dptr:
        return "dptr";
    case OperandKind::AtAPlusDptr:
        return "@a+dptr";
    case OperandKind::AtAPlusPc:
        return "@a+pc";
    case OperandKind::AB:
        return "ab";
    case OperandKind::AtDptr:
        return "@dptr";
    case OperandKind::None:
        break;
    }
    return {};
}

} // namespace

std::string Disasm_Text(const Instruction &instruction, const CodeNamer &nameCode) {
    std::string text = instruction.Info().Mnemonic;
    for (int i = 0; i < instruction.OperandCount; ++i) {
        // A space precedes the first operand and commas the rest: bytes 74 5A give "mov", then "
        // a", then ",#0x5a".
        text += i == 0 ? ' ' : ',';
        text += operandText(instruction.Operands[i]);
    }
    // An empty nameCode is skipped, because calling an empty std::function throws.
    if (const auto target = instruction.Target(); target && nameCode) {
        const std::string name = nameCode(*target);
        if (!name.empty())
            text += " <" + name + ">";
    }
    return text;
}

} // namespace mcs51isa
