/*
 * Compares the whole text that formatBatchReport builds from a core, a stop reason and a list of
 * memory ranges. The state is poked in directly and no instruction runs, so both counters read 0
 * and SP keeps its reset value of 07.
 */
#include "qbsim/batch.h"

#include "mcs51/sfr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SimBatchReport, RegistersAndSixteenBytesALine) {
    auto core = std::make_unique<mcs51::Core>();
    core->setPc(0x01DD);
    core->writeSfr(mcs51::sfr::ACC, 0x03); // even parity
    core->writeSfr(mcs51::sfr::B, 0x80);
    core->writeSfr(mcs51::sfr::PSW, 0x08); // bank 1
    core->writeSfr(mcs51::sfr::DPH, 0x12);
    core->writeSfr(mcs51::sfr::DPL, 0x34);
    for (int i = 0; i < 8; ++i)
        core->iram()[0x08 + i] = static_cast<uint8_t>(0xA0 + i);
    // Twenty bytes fill one line of sixteen and leave four for a second line, which carries its
    // own start address, 0110h.
    for (int i = 0; i < 20; ++i)
        core->xram()[0x100 + i] = static_cast<uint8_t>(i);

    const std::string report = qbsim::formatBatchReport(
        *core, {mcs51::StopReason::SelfJump, 0},
        {{qbsim::MemorySpace::Xram, 0x100, 20}, {qbsim::MemorySpace::Sfr, 0xD0, 1}});
    EXPECT_EQ(report, "stop: self-jump\n"
                      "instructions: 0\n"
                      "cycles: 0\n"
                      "PC=01DD A=03 B=80 SP=07 PSW=08 DPTR=1234\n"
                      "R0=A0 R1=A1 R2=A2 R3=A3 R4=A4 R5=A5 R6=A6 R7=A7\n"
                      "xram 0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                      "xram 0110: 10 11 12 13\n"
                      "sfr 00D0: 08\n");
}

} // namespace
