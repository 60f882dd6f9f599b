/*
 * Runs a HEX program on a bare core, without the probe, and prints what it sent followed by a
 * report. Serial input is queued before the run and serial output is collected after it, so
 * nothing is exchanged while the program executes. Diagnostics go to standard error, which keeps
 * the output stream to the program's bytes and the report.
 */
#include "qbsim/batch.h"

#include "mcs51/intel_hex.h"
#include "mcs51/sfr.h"
#include "qbsim/uart_notices.h"

#include <cstdio>
#include <memory>
#include <span>

namespace qbsim {

namespace {

namespace sfr = mcs51::sfr;

// Everything the input holds goes on the serial line at once; the port takes it at the
// program's rate.
void deliverInput(std::FILE *in, mcs51::SerialPort &port) {
    // The byte is held in an int so that a 0xFF in the input is not taken for EOF.
    for (int byte; (byte = std::fgetc(in)) != EOF;)
        port.deliver(static_cast<uint8_t>(byte));
}

const char *reasonText(mcs51::StopReason reason) {
    switch (reason) {
    case mcs51::StopReason::SelfJump:
        return "self-jump";
    case mcs51::StopReason::Limit:
        return "limit";
    case mcs51::StopReason::PowerDown:
        return "power-down";
    case mcs51::StopReason::Breakpoint:
        break;
    }
    return "breakpoint";
}

// No bounds are checked here: the range must lie inside its space, which the command-line parser
// sees to for --dump. Iram addresses from 0x80 read the upper internal RAM, while the same numbers
// in the Sfr space read registers.
uint8_t byteAt(const mcs51::Core &core, MemorySpace space, uint32_t address) {
    switch (space) {
    case MemorySpace::Iram:
        return core.iram()[address];
    case MemorySpace::Sfr:
        return core.readSfr(static_cast<uint8_t>(address));
    case MemorySpace::Xram:
        break;
    }
    return core.xram()[address];
}

const char *spaceName(MemorySpace space) {
    switch (space) {
    case MemorySpace::Iram:
        return "iram";
    case MemorySpace::Sfr:
        return "sfr";
    case MemorySpace::Xram:
        break;
    }
    return "xram";
}

} // namespace

std::string formatBatchReport(const mcs51::Core &core, const mcs51::RunResult &result,
                              const std::vector<DumpRange> &dumps) {
    std::string report;
    char line[160];
    std::snprintf(line, sizeof line, "stop: %s\ninstructions: %llu\ncycles: %llu\n",
                  reasonText(result.reason), static_cast<unsigned long long>(core.instructions()),
                  static_cast<unsigned long long>(core.cycles()));
    report += line;
    std::snprintf(line, sizeof line, "PC=%04X A=%02X B=%02X SP=%02X PSW=%02X DPTR=%02X%02X\n",
                  core.pc(), core.readSfr(sfr::ACC), core.readSfr(sfr::B), core.readSfr(sfr::SP),
                  core.readSfr(sfr::PSW), core.readSfr(sfr::DPH), core.readSfr(sfr::DPL));
    report += line;
    // The bank bits sit at bits 3 and 4 of PSW, so the masked value is already the address of R0:
    // 0x10 selects bank 2, whose registers are at 0x10 to 0x17.
    const uint8_t bank = core.readSfr(sfr::PSW) & sfr::PSW_BANK;
    for (int r = 0; r < 8; ++r) {
        std::snprintf(line, sizeof line, "%sR%d=%02X", r == 0 ? "" : " ", r, core.iram()[bank + r]);
        report += line;
    }
    report += '\n';
    for (const DumpRange &range : dumps) {
        // Each turn prints one row. A range of 20 bytes from 0x20 gives a row at 0020 with 16
        // bytes and one at 0030 with the other 4.
        for (uint32_t offset = 0; offset < range.length; offset += 16) {
            const uint32_t address = range.start + offset;
            std::snprintf(line, sizeof line, "%s %04X:", spaceName(range.space), address);
            report += line;
            for (uint32_t i = offset; i < range.length && i < offset + 16; ++i) {
                std::snprintf(line, sizeof line, " %02X",
                              byteAt(core, range.space, range.start + i));
                report += line;
            }
            report += '\n';
        }
    }
    return report;
}

int runBatch(const Options &options, std::FILE *in, std::FILE *out) {
    auto core = std::make_unique<mcs51::Core>();
    // The loader is handed just the flash-sized front of code memory, so that is the room the
    // image has.
    const std::string error = mcs51::loadIntelHexFile(
        options.hexFile, std::span<uint8_t>(core->code()).first(mcs51::kFlashSize));
    if (!error.empty()) {
        std::fprintf(stderr, "qbsim: %s\n", error.c_str());
        return 1;
    }
    if (options.uart == kUartStdio)
        deliverInput(in, core->serial());
    const mcs51::RunResult result =
        core->run({.maxSteps = options.maxInstructions, .stopAtSelfJump = true});
    UartNotices(stderr).report(core->serial());
    std::string serial;
    for (const mcs51::SentByte &sent : core->serial().takeSent())
        serial.push_back(static_cast<char>(sent.value));
    // Written by length, since the program may send zero bytes that would end a C string.
    std::fwrite(serial.data(), 1, serial.size(), out);
    // The report starts on a line of its own whatever the program printed last.
    if (!serial.empty() && serial.back() != '\n')
        std::fputc('\n', out);
    const std::string report = formatBatchReport(*core, result, options.dumps);
    std::fwrite(report.data(), 1, report.size(), out);
    // Buffered output may fail as late as this flush, for instance on a full disk, so its result
    // decides the exit code.
    return std::fflush(out) == 0 ? 0 : 1;
}

} // namespace qbsim
