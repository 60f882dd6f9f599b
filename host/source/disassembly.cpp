/*
 * Decodes one instruction from the program's code bytes and renders it as text, handing the
 * disassembler a callback that turns target addresses into function names.
 */
#include "host/source/disassembly.h"

#include "host/debuginfo/functions.h"
#include "mcs51isa/disassembler.h"

DisassembledLine Disassembly_At(const Program &program, uint16_t address) {
    const mcs51isa::Instruction instruction = mcs51isa::Isa_Decode(address, program.CodeReader());
    return DisassembledLine{address, instruction.Length,
                            mcs51isa::Disasm_Text(instruction, [&program](uint16_t target) {
                                return Disassembly_Name(program, target);
                            })};
}

std::string Disassembly_Name(const Program &program, uint16_t address) {
    const debuginfo::Function *function = debuginfo::Functions_At(program.Info, address);
    if (!function || !function->Entry)
        return {};
    // With an entry of 0x0081 and an address of 0x0085 the offset is 4 and the name "tick+4"; the
    // entry itself gets the bare name.
    const int offset = address - *function->Entry;
    return offset == 0 ? function->Name : function->Name + "+" + std::to_string(offset);
}
