// The same programs under qbsim --batch and under the distribution's 8051 simulator
// s51: the final PC, internal RAM, serial output and, where no interrupt or serial
// timing is involved, the machine cycles must agree. Programs that read the serial port
// get the same bytes on both: qbsim on standard input, s51 from a file.
#include "child_process.h"
#include "sdcc_build.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    uint16_t pc = 0;
    unsigned sp = 0xFF; // qbsim's report only
    uint64_t cycles = 0;
    std::array<int, 256> iram{};
    std::string serial;
};

// qbsim's report: serial text, then "stop:", counts, registers and the iram lines.
std::optional<Outcome> runQbsim(const std::string &hex, const std::string &input) {
    const Finished run =
        runToEnd({QBSIM_PATH, "--batch", "--hex", hex, "--dump", "iram:0:0x100", "--uart", "stdio"},
                 input, 60s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto report = run.out.find("stop: ");
    if (run.exitCode != 0 || report == std::string::npos)
        return std::nullopt;
    Outcome outcome;
    outcome.iram.fill(-1);
    outcome.serial = run.out.substr(0, report);
    std::istringstream lines(run.out.substr(report));
    for (std::string line; std::getline(lines, line);) {
        unsigned long long value = 0;
        unsigned pc = 0, sp = 0, address = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "cycles: %llu", &value) == 1)
            outcome.cycles = value;
        else if (std::sscanf(line.c_str(), "PC=%4x A=%*x B=%*x SP=%2x", &pc, &sp) == 2) {
            outcome.pc = static_cast<uint16_t>(pc);
            outcome.sp = sp;
        } else if (std::sscanf(line.c_str(), "iram %4x:%n", &address, &used) == 1) {
            std::istringstream bytes(line.substr(static_cast<std::size_t>(used)));
            for (unsigned byte; address < 256 && (bytes >> std::hex >> byte); ++address)
                outcome.iram[address] = static_cast<int>(byte);
        }
    }
    return outcome;
}

// s51 stopped at the address where qbsim found the program parked.
std::optional<Outcome> runS51(const std::string &hex, const std::string &input, uint16_t stopAt,
                              const std::string &dir) {
    const std::string serialFile = dir + "/serial.txt";
    const std::string inputFile = dir + "/input.txt";
    std::ofstream(inputFile, std::ios::binary) << input;
    char commands[128];
    std::snprintf(commands, sizeof commands, "break 0x%04x\nrun\ndump /h iram 0 0xff 16\nquit\n",
                  stopAt);
    const Finished run =
        runToEnd({"s51", "-t", "8052", "-b", "-S", "in=" + inputFile + ",out=" + serialFile, hex},
                 commands, 120s);
    EXPECT_EQ(run.exitCode, 0) << "s51 failed to run (is sdcc-ucsim installed?)\n" << run.err;
    if (run.exitCode != 0)
        return std::nullopt;
    Outcome outcome;
    outcome.iram.fill(-1);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        unsigned long long ticks = 0;
        unsigned address = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "Simulated %llu ticks", &ticks) == 1) {
            outcome.cycles = ticks / 12;
        } else if (std::sscanf(line.c_str(), "F 0x%x", &address) == 1) {
            outcome.pc = static_cast<uint16_t>(address);
        } else if (std::sscanf(line.c_str(), "0x%2x %n", &address, &used) == 1 && used == 5) {
            std::istringstream bytes(line.substr(static_cast<std::size_t>(used)));
            std::string token;
            for (int i = 0; i < 16 && address < 256 && bytes >> token && token.size() == 2; ++i)
                outcome.iram[address++] = std::stoi(token, nullptr, 16);
        }
    }
    std::ifstream serial(serialFile, std::ios::binary);
    outcome.serial.assign(std::istreambuf_iterator<char>(serial), {});
    return outcome;
}

struct DifferentialCase {
    const char *program;
    bool sameCycles; // no interrupts, no waiting on the serial line
    const char *serialIn;
    const char *serialOut;
};

void PrintTo(const DifferentialCase &c, std::ostream *os) { *os << c.program; }

class SimAgainstS51 : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(SimAgainstS51, SameFinalState) {
    const std::string hex = compileProgram(GetParam().program);
    ASSERT_FALSE(hex.empty());
    const auto ours = runQbsim(hex, GetParam().serialIn);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->serial, GetParam().serialOut);
    ScratchDir dir;
    const auto theirs = runS51(hex, GetParam().serialIn, ours->pc, dir.path());
    ASSERT_TRUE(theirs);

    EXPECT_EQ(theirs->pc, ours->pc) << "s51 did not reach the parking loop";
    // Above the stack pointer lies what interrupts left behind, which depends on the
    // instruction they came at: only the live bytes must agree.
    const auto live = static_cast<std::ptrdiff_t>(ours->sp) + 1;
    EXPECT_EQ(std::vector<int>(theirs->iram.begin(), theirs->iram.begin() + live),
              std::vector<int>(ours->iram.begin(), ours->iram.begin() + live));
    EXPECT_EQ(theirs->serial, ours->serial);
    if (GetParam().sameCycles) {
        EXPECT_EQ(theirs->cycles, ours->cycles);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SimPrograms, SimAgainstS51,
    ::testing::Values(DifferentialCase{"sort", true, "", ""}, DifferentialCase{"crc", true, "", ""},
                      DifferentialCase{"hello", false, "", "sum=1234 hex=beef ok\n"},
                      DifferentialCase{"timer", false, "", ""},
                      DifferentialCase{"greeting", false, "", "Hello from the QB73K302\r\n"},
                      DifferentialCase{"echo", false, "echo me\n\x04", "echo me\n"},
                      DifferentialCase{"receiver_isr", false, "Interrupts\n\x04", "INTERRUPTS\n"}),
    [](const auto &info) { return std::string(info.param.program); });

} // namespace
