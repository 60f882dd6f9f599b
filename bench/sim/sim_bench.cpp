// Instructions per second of the 8051 core on two programs, a compute-bound one and one
// heavy in MOVX, MUL, DIV and bit instructions, and the time the distribution's simulator
// s51 takes for the same programs. Prints figures and ratios; asserts nothing. Goals: 250
// million instructions per second, 35 times s51.
#include "mcs51/core.h"
#include "mcs51/intel_hex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Each repeat times a complete run from a fresh load; the fastest is kept, since other load on the
// host can only lengthen a run.
constexpr int kRepeats = 5;

struct CoreFigures {
    uint64_t instructions;
    uint64_t cycles;
    // Program counter where the core stopped on its self-jump; measureS51 sets its breakpoint
    // there so that both simulators end at the same place.
    uint16_t parkedAt;
    double seconds; // best of the repeats
};

// Empty when the hex file does not load or a run stops for any reason but the self-jump, so one
// bad repeat discards the earlier ones too.
std::optional<CoreFigures> measureCore(const std::string &hex) {
    std::optional<CoreFigures> best;
    for (int i = 0; i < kRepeats; ++i) {
        // A new core for each repeat keeps memory and counters from carrying over; building and
        // loading it stay outside the timed span.
        auto core = std::make_unique<mcs51::Core>();
        const std::string error =
            mcs51::loadIntelHexFile(hex, std::span<uint8_t>(core->code()).first(mcs51::kFlashSize));
        if (!error.empty()) {
            std::fprintf(stderr, "sim_bench: %s\n", error.c_str());
            return std::nullopt;
        }
        const auto start = Clock::now();
        const mcs51::RunResult result = core->run({.stopAtSelfJump = true});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result.reason != mcs51::StopReason::SelfJump)
            return std::nullopt;
        if (!best || seconds < best->seconds)
            best = CoreFigures{core->instructions(), core->cycles(), core->pc(), seconds};
    }
    return best;
}

struct S51Figures {
    double hostSeconds; // s51's own account of its simulation time
    double wallSeconds; // the whole process, start-up included
    uint64_t cycles;
};

// Feeds s51 a command script on standard input and picks the figures out of the text it prints.
std::optional<S51Figures> measureS51(const std::string &hex, uint16_t parkedAt,
                                     const std::string &dir) {
    const std::string commands = dir + "/s51-commands";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before s51 reads it. A parkedAt of 419 is written as "break 0x1a3".
    std::ofstream(commands) << "break 0x" << std::hex << parkedAt << "\nrun\nquit\n";
    const std::string line = "s51 -t 8052 -b '" + hex + "' < '" + commands + "' 2>&1";
    const auto start = Clock::now();
    FILE *output = popen(line.c_str(), "r");
    if (!output)
        return std::nullopt;
    // The -1 stands until a host usage line is read, so output without one is rejected below.
    S51Figures figures{-1, 0, 0};
    char text[512];
    while (std::fgets(text, sizeof text, output)) {
        unsigned long long ticks = 0;
        double host = 0;
        // Twelve clock ticks make one machine cycle, the unit the core counts in: 24,000,000 ticks
        // become 2,000,000 cycles.
        if (std::sscanf(text, "Simulated %llu ticks", &ticks) == 1)
            figures.cycles = ticks / 12;
        else if (std::sscanf(text, "Host usage: %lf", &host) == 1)
            figures.hostSeconds = host;
    }
    // pclose waits for the process to end, so the wall time read after it covers start-up and
    // exit.
    const int status = pclose(output);
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Zero seconds is refused as well, because the caller divides by this figure.
    if (status != 0 || figures.hostSeconds <= 0)
        return std::nullopt;
    return figures;
}

struct Workload {
    const char *name;
    const char *source;
};

constexpr Workload kWorkloads[] = {{"compute", WORKLOAD_SOURCE},
                                   {"movx, mul/div and bits", WORKLOAD_BITS_SOURCE}};

// Answers whether both the core and s51 ran the workload.
bool measureWorkload(const Workload &workload, const std::string &dir) {
    std::printf("--- workload: %s\n", workload.name);
    // Both workloads use this path in turn, each build replacing the last.
    const std::string hex = dir + "/workload.ihx";
    const std::string build =
        "sdcc -mmcs51 -o '" + hex + "' '" + std::string(workload.source) + "' > /dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "sim_bench: sdcc could not build %s\n", workload.source);
        return false;
    }
    const auto core = measureCore(hex);
    if (!core) {
        std::fprintf(stderr, "sim_bench: the workload did not run to its end\n");
        return false;
    }
    // 50 million instructions in 0.2 s give 250.
    const double rate = core->instructions / core->seconds / 1e6;
    std::printf("workload: %llu instructions, %llu machine cycles\n",
                static_cast<unsigned long long>(core->instructions),
                static_cast<unsigned long long>(core->cycles));
    std::printf("qbsim core: %.4f s, %.1f million instructions per second (goal 250)\n",
                core->seconds, rate);
    const auto s51 = measureS51(hex, core->parkedAt, dir);
    if (!s51) {
        std::fprintf(stderr, "sim_bench: s51 did not run the workload\n");
        return false;
    }
    // The s51 rate borrows the core's instruction count, so a differing cycle count is flagged as
    // a sign that the runs were not alike.
    std::printf("s51: %.4f s simulating (%.4f s with start-up), %.1f million "
                "instructions per second%s\n",
                s51->hostSeconds, s51->wallSeconds, core->instructions / s51->hostSeconds / 1e6,
                s51->cycles == core->cycles ? "" : " (its cycle count differs)");
    std::printf("ratio qbsim/s51: %.1f (goal 35)\n", s51->hostSeconds / core->seconds);
    return true;
}

} // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "sim-bench-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so dir must be a modifiable string.
    if (!mkdtemp(dir.data())) {
        std::perror("sim_bench: temporary directory");
        return 1;
    }
    int status = 0;
    // A failed workload sets the exit status but does not stop the next one.
    for (const Workload &workload : kWorkloads)
        if (!measureWorkload(workload, dir))
            status = 1;
    std::filesystem::remove_all(dir);
    return status;
}
