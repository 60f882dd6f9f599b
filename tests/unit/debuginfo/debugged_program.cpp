/*
 * Gives the debugger tests one program in two forms: its debug records, parsed once per process
 * and shared, and a simulated core loaded with its code. Tests look up an address in the records,
 * run the core there, and read memory through the reader callbacks.
 */
#include "debugged_program.h"

#include "host/debuginfo/cdb_reader.h"
#include "mcs51/intel_hex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace debuginfo;

const DebugInfo &DebuggedProgram_Info() {
    // A read error is reported in the test that calls first; later calls return the empty records
    // without a new failure.
    static const std::optional<DebugInfo> info = [] {
        std::string error;
        auto read = Cdb_ReadProgram(QB_DEBUGGED_PROGRAM ".cdb", &error);
        if (!read)
            ADD_FAILURE() << error;
        return read;
    }();
    static const DebugInfo empty;
    return info ? *info : empty;
}

int DebuggedProgram_LineOf(const std::string &file, const std::string &text) {
    std::ifstream in(std::string(QB_DEBUGGED_SOURCES) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find(text) != std::string::npos)
            return number;
    ADD_FAILURE() << "no line with \"" << text << "\" in " << file;
    // Lines count from 1, so 0 matches none; a file that cannot be opened ends here too.
    return 0;
}

DebuggedTarget::DebuggedTarget() {
    const std::string error =
        mcs51::loadIntelHexFile(QB_DEBUGGED_PROGRAM ".ihx", std::span(Core.code()));
    EXPECT_EQ(error, "");
    Core.reset();
}

bool DebuggedTarget::RunTo(uint16_t address) {
    auto breakpoints = std::make_unique<uint8_t[]>(0x10000);
    breakpoints[address] = 1;
    // Steps off address first, so that a repeated call waits for the next arrival there.
    if (Core.pc() == address)
        Core.step();
    mcs51::RunLimits limits;
    // Bounds the run when address is never reached; such a stop returns false.
    limits.maxSteps = 1000000;
    limits.breakpoints = breakpoints.get();
    return Core.run(limits).reason == mcs51::StopReason::Breakpoint;
}

mcs51isa::CodeReader DebuggedTarget::CodeReader() const {
    // Captures this, so the reader must not outlive the target.
    return [this](uint16_t address) { return Core.code()[address]; };
}

debuginfo::MemoryReader DebuggedTarget::MemoryReader() const {
    return [this](AddressSpace space, uint32_t address, size_t count, std::vector<uint8_t> *bytes) {
        for (uint32_t at = address; at < address + count; ++at) {
            switch (space) {
            case AddressSpace::Data:
            case AddressSpace::Idata:
            case AddressSpace::Register:
                // Bytes are appended one by one: 3 bytes from 0xFE add two before this fails.
                if (at > 0xFF)
                    return false;
                bytes->push_back(Core.iram()[at]);
                break;
            case AddressSpace::Xdata:
            case AddressSpace::Pdata:
                // Addresses wrap at 64K, so 0xFFFF is followed by 0x0000.
                bytes->push_back(Core.xram()[at & 0xFFFF]);
                break;
            case AddressSpace::Code:
                bytes->push_back(Core.code()[at & 0xFFFF]);
                break;
            case AddressSpace::Sfr:
                bytes->push_back(Core.readSfr(static_cast<uint8_t>(at)));
                break;
            default:
                return false;
            }
        }
        return true;
    };
}
