// The table against the simulator's core, whose execution was written without it: every
// opcode takes the same machine cycles there, and lands where its length and target say.
#include "mcs51/core.h"
#include "mcs51isa/instruction.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace mcs51isa;

namespace {

TEST(SimulatorAgreement, CyclesAndNextAddressOfEveryOpcode) {
    constexpr uint16_t At = 0x0100;
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE("opcode 0x" + std::to_string(opcode));
        mcs51::Core core;
        core.reset();
        // Zero operand bytes: a relative branch lands on the next instruction either way.
        core.code()[At] = static_cast<uint8_t>(opcode);
        core.code()[At + 1] = 0x00;
        core.code()[At + 2] = 0x00;
        core.setPc(At);
        const unsigned cycles = core.step();
        const Instruction in =
            Isa_Decode(At, [&](uint16_t address) { return core.code()[address]; });
        EXPECT_EQ(cycles, in.Info().Cycles);
        // Returns and JMP @A+DPTR go where the stack or the registers say.
        const std::string_view mnemonic = in.Info().Mnemonic;
        if (mnemonic == "ret" || mnemonic == "reti" || mnemonic == "jmp")
            continue;
        EXPECT_EQ(core.pc(), in.Target().value_or(static_cast<uint16_t>(At + in.Length)));
    }
}

} // namespace
