/*
 * Reads and writes values of the halted target by name. Each entry point takes its own snapshot of
 * the registers, then has the expression evaluated at a code address, with memory bytes fetched
 * through a reader bound to the session and that snapshot. Assignment evaluates its target first,
 * because the result tells the type, the size and the place to write to. Printing and assigning
 * report failure as false with a reason, while the argument list of a frame puts a short
 * placeholder in the text and goes on.
 */
#include "host/source/evaluation.h"

#include "host/debuginfo/expressions.h"
#include "host/debuginfo/symbols.h"
#include "host/debuginfo/types.h"
#include "host/session.h"
#include "host/source/parameters.h"
#include "host/source/target.h"

#include <cstdio>
#include <cstdlib>

using debuginfo::AddressSpace;

namespace {

// A register by gdb's $name; false for other names.
bool registerValue(const TargetRegisters &registers, const std::string &name, uint32_t *value,
                   int *digits) {
    *digits = 2;
    // The caller has already seen the leading '$', so only the other two characters are tested.
    // "$r7" gives the digit 7, which is the index into R; "$r8" falls through to the table and is
    // not found there.
    if (name.size() == 3 && name[1] == 'r' && name[2] >= '0' && name[2] <= '7') {
        *value = registers.R[name[2] - '0'];
        return true;
    }
    struct Named {
        const char *Name;
        uint32_t Value;
        int Digits;
    };
    const Named named[] = {{"$a", registers.A, 2},     {"$acc", registers.A, 2},
                           {"$b", registers.B, 2},     {"$sp", registers.SP, 2},
                           {"$psw", registers.PSW, 2}, {"$dptr", registers.DPTR, 4},
                           {"$pc", registers.PC, 4}};
    for (const Named &candidate : named)
        if (name == candidate.Name) {
            *value = candidate.Value;
            *digits = candidate.Digits;
            return true;
        }
    return false;
}

// The reader keeps references to the session and the register snapshot, so it must not outlive
// either. It uses the loaded program without a test: build it only once a program is known to be
// there, as the three callers do.
debuginfo::MemoryReader readerOf(Session &session, const TargetRegisters &registers) {
    return [&session, &registers](AddressSpace space, uint32_t address, size_t count,
                                  std::vector<uint8_t> *bytes) {
        const Program *program = session.Symbols();
        return Target_Read(session, registers, program->Code, space, address, count, bytes);
    };
}

// These are the kinds that an assignment can write as one plain integer.
bool isScalar(debuginfo::TypeKind kind) {
    using debuginfo::TypeKind;
    return kind == TypeKind::Char || kind == TypeKind::Short || kind == TypeKind::Int ||
           kind == TypeKind::Long || kind == TypeKind::Pointer;
}

// Base 0 lets the prefix choose the radix: "16", "0x10" and "020" all give 16. The end pointer
// must reach the terminator, so trailing characters, as in "12x", make the whole text fail instead
// of yielding 12.
bool parseInteger(const std::string &text, long long *value) {
    if (text.empty())
        return false;
    char *end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0';
}

} // namespace

bool Evaluation_Print(Session &session, const std::string &expression, debuginfo::Radix radix,
                      std::string *text, std::string *error) {
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers)) {
        *error = "cannot read the registers";
        return false;
    }
    uint32_t value = 0;
    int digits = 2;
    // Register names are settled here, before the test for a loaded program, so they print without
    // debug records. An unknown $name is an error and is not tried as an expression.
    if (expression.rfind('$', 0) == 0) {
        if (!registerValue(registers, expression, &value, &digits)) {
            *error = "no register " + expression;
            return false;
        }
        char formatted[16];
        // Both formats consume a width and a value, so one argument list serves either radix. DPTR
        // at 0x85 prints as "0x0085" in hex, padded to its 4 digits, and as "133" otherwise, where
        // the width 0 adds no padding.
        std::snprintf(formatted, sizeof formatted,
                      radix == debuginfo::Radix::Hex ? "0x%0*x" : "%*u",
                      radix == debuginfo::Radix::Hex ? digits : 0, static_cast<unsigned>(value));
        *text = formatted;
        return true;
    }
    const Program *program = session.Symbols();
    if (!program) {
        *error = "no symbols (symbols FILE.cdb)";
        return false;
    }
    const std::optional<debuginfo::Value> result = debuginfo::Expressions_Evaluate(
        program->Info, expression, registers.PC, readerOf(session, registers), error);
    if (!result)
        return false;
    *text = debuginfo::Values_Format(program->Info, *result->Type, result->Bytes, radix);
    return true;
}

std::string Evaluation_FrameArguments(Session &session, const debuginfo::Function &function,
                                      uint16_t pc, bool innermost) {
    const Program *program = session.Symbols();
    TargetRegisters registers;
    // With no program, no known names or no registers the result is an empty string, so the caller
    // can still show the frame with nothing between the parentheses.
    const std::optional<std::vector<std::string>> names =
        program ? Parameters_Names(*program, function) : std::nullopt;
    if (!names || !Target_ReadRegisters(session, &registers))
        return "";
    std::string text;
    for (const std::string &name : *names) {
        std::string value, why; // why there is no value: the text shown says it shortly
        // The names come from the source text, so each must still be matched to a record. A symbol
        // that is not local, such as a global of the same name, is not the parameter, and its
        // value would mislead.
        const debuginfo::Symbol *symbol = debuginfo::Symbols_Lookup(program->Info, name, pc, &why);
        if (!symbol || symbol->Scope != debuginfo::SymbolScope::Local) {
            value = "<not recorded>";
        } else if (!innermost && symbol->Space == AddressSpace::Register) {
            // The snapshot holds the registers as they are now, in the innermost frame. The tests
            // for outer frames therefore come before the evaluation, which would otherwise present
            // the callee's data as the caller's argument.
            value = "<not saved>";
        } else if (!innermost && symbol->Space == AddressSpace::Stack) {
            value = "<unknown>";
        } else if (const std::optional<debuginfo::Value> result = debuginfo::Expressions_Evaluate(
                       program->Info, name, pc, readerOf(session, registers), &why)) {
            value = debuginfo::Values_Format(program->Info, *result->Type, result->Bytes,
                                             debuginfo::Radix::Natural);
        } else {
            value = "<unreadable>";
        }
        // A parameter without a value keeps its place in the list, so the output still shows the
        // full parameter list in order.
        text += (text.empty() ? "" : ", ") + name + "=" + value;
    }
    return text;
}

bool Evaluation_Assign(Session &session, const std::string &name, const std::string &value,
                       std::string *error) {
    const Program *program = session.Symbols();
    if (!program) {
        *error = "no symbols (symbols FILE.cdb)";
        return false;
    }
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers)) {
        *error = "cannot read the registers";
        return false;
    }
    // Evaluated for its type, byte count and location; the old value itself is not used.
    const std::optional<debuginfo::Value> target = debuginfo::Expressions_Evaluate(
        program->Info, name, registers.PC, readerOf(session, registers), error);
    if (!target)
        return false;
    // An expression can have a value without a place in memory or registers to store to, so the
    // type alone is not enough.
    if (!isScalar(target->Type->Kind) || !target->Where) {
        *error = "'" + name + "' is not a variable of char, int, long or pointer type";
        return false;
    }
    long long number = 0;
    if (!parseInteger(value, &number)) {
        *error = "bad value '" + value + "'";
        return false;
    }
    // The size comes from the variable, not from the number typed. Bytes go out lowest first:
    // 0x1234 for a two-byte variable becomes 0x34, 0x12. Higher bits are dropped, so 300 stored in
    // one byte leaves 0x2C, and -1 fills every byte with 0xFF.
    std::vector<uint8_t> bytes(target->Bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<unsigned long long>(number) >> (8 * i));
    const debuginfo::Location &where = *target->Where;
    bool written = true;
    // A variable in registers has a separate address for each byte, and these need not be
    // adjacent, so each byte is its own write. The loop ends at the first failure; bytes written
    // before it stay changed.
    if (where.Space == AddressSpace::Register) {
        for (size_t i = 0; i < bytes.size() && i < where.RegisterAddresses.size() && written; ++i)
            written = Target_Write(session, registers, AddressSpace::Register,
                                   where.RegisterAddresses[i], {bytes[i]});
    } else {
        written = Target_Write(session, registers, where.Space, where.Address, bytes);
    }
    if (!written)
        *error = "cannot write '" + name + "'";
    return written;
}
