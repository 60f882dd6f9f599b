// Three figures of a go through the driver and the link to qbsim: how much of one core the
// host spends while the target runs freely for 10 s (goal at most 2%), how long a go takes to
// return once the target halts at a breakpoint, unpaced, and the same go against qbsim pacing
// its line at 115200 baud, as a ratio to its frames' wire time plus the 10 ms settle (goal
// at most 1.15). qbsim traces the frames, so that each go's own bytes are counted.
#include "child_process.h"

#include "driver/agdi.h"
#include "driver/breakpoints.h"
#include "driver/host_records.h"
#include "driver/ice/link_binding.h"
#include "platform/sys.h"
#include "platform/ui.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t HostMessageNumber = platform::Ui_FirstHostMessage + 4;
constexpr uintptr_t StopButton = 100;

intptr_t onMessage(void *, uint32_t message, uintptr_t first, intptr_t) {
    if (message == HostMessageNumber && first == StopButton)
        AG_GoStep(GoStep_Stop, 0, nullptr);
    return 0;
}

void noCallback(uint32_t, void *) {}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The address of hit() from SDCC's map file.
uint32_t hitAddress(const std::string &mapFile) {
    std::ifstream in(mapFile);
    const std::regex line(R"(^C:\s+([0-9A-F]{8})\s+_hit\s)");
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
        if (std::regex_search(text, match, line))
            return static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
    return 0;
}

constexpr int Baud = 115200;
constexpr double SettleMs = 10;

// Bytes on the wire in qbsim's trace lines: frames both ways and bytes it ignored.
int tracedBytes(const std::string &trace) {
    int bytes = 0;
    std::size_t start = 0;
    while (start < trace.size()) {
        std::size_t end = trace.find('\n', start);
        if (end == std::string::npos)
            end = trace.size();
        const std::string line = trace.substr(start, end - start);
        if (line.rfind("-> ", 0) == 0 || line.rfind("<- ", 0) == 0) {
            const std::string hex = line.substr(3, line.find(" (") - 3);
            bytes += static_cast<int>((hex.size() + 1) / 3);
        } else if (line.rfind("-- ignored byte", 0) == 0) {
            ++bytes;
        }
        start = end + 1;
    }
    return bytes;
}

bool connect(const std::string &device) {
    setenv("SERLINK_COM3", device.c_str(), 1);
    static uint8_t record[4096];
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_OptionText, "-S3 -B115200");
    EnumUv351(record, EnumUv351_TargetRecord);
    return AG_Init(AgInit_Connect, nullptr) == 0;
}

void disconnect() {
    AG_Init(AgInit_EndSession, nullptr);
    Link_Entry().Close_Port();
}

} // namespace

int main() {
    char pattern[] = "/tmp/exec-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    std::filesystem::current_path(folder);
    if (!commandWorks({"sdcc", "-mmcs51", SPIN_SOURCE})) {
        std::fprintf(stderr, "sdcc could not build the program\n");
        return 1;
    }
    const uint32_t hit = hitAddress((folder / "spin.map").string());
    ChildProcess probe({QBSIM_PATH, "--hex", (folder / "spin.ihx").string()});
    const auto device = probe.readLine(10s);
    if (!device || hit == 0) {
        std::fprintf(stderr, "qbsim did not start\n");
        return 1;
    }
    platform::WindowHandle window = platform::Ui_CreateHostWindow(onMessage, nullptr);
    HostBreakpoint *first = nullptr;
    AG_Init(AgInit_HostWindow, window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{HostMessageNumber}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(noCallback));
    AG_Init(AgInit_BreakList, &first);
    if (!connect(*device)) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }

    // A free run, stopped from another thread through the host window after 10 s.
    std::thread stopper([window] {
        std::this_thread::sleep_for(10s);
        platform::Ui_PostMessage(window, HostMessageNumber, StopButton, 0);
    });
    const double cpuBefore = cpuSeconds();
    const auto runStart = Clock::now();
    AG_GoStep(GoStep_Go, 0, nullptr);
    const double wall = std::chrono::duration<double>(Clock::now() - runStart).count();
    const double cpu = cpuSeconds() - cpuBefore;
    stopper.join();

    HostBreakpoint bp{};
    bp.Flags = Bp_KindExec | Bp_Enabled;
    bp.Address = 0xFF000000 | hit;
    bp.Count = 1;
    first = &bp;
    std::vector<double> goes;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        AG_GoStep(GoStep_Go, 0, nullptr);
        goes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(goes.begin(), goes.end());
    disconnect();

    // The same goes on a paced line, each against its own frames' wire time and the settle.
    ChildProcess pacedProbe({QBSIM_PATH, "--hex", (folder / "spin.ihx").string(), "--baud",
                             std::to_string(Baud), "--trace"});
    const auto pacedDevice = pacedProbe.readLine(10s);
    first = nullptr;
    if (!pacedDevice || !connect(*pacedDevice)) {
        std::fprintf(stderr, "connect to the paced qbsim failed\n");
        return 1;
    }
    first = &bp;
    std::vector<double> pacedRatios, pacedGoes, floors;
    for (int i = 0; i < 20; ++i) {
        const std::size_t tracedBefore = pacedProbe.errorText(50ms).size();
        const auto start = Clock::now();
        AG_GoStep(GoStep_Go, 0, nullptr);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double floor =
            tracedBytes(pacedProbe.errorText(50ms).substr(tracedBefore)) * 10e3 / Baud + SettleMs;
        pacedGoes.push_back(ms);
        floors.push_back(floor);
        pacedRatios.push_back(ms / floor);
    }
    std::sort(pacedRatios.begin(), pacedRatios.end());
    std::sort(pacedGoes.begin(), pacedGoes.end());
    std::sort(floors.begin(), floors.end());
    disconnect();
    platform::Ui_DestroyHostWindow(window);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    std::printf("host CPU while the target runs freely: %.3f s in %.1f s, %.2f%% of one core "
                "(goal at most 2%%)\n",
                cpu, wall, 100 * cpu / wall);
    std::printf("hit, unpaced: a go to a breakpoint hit at once, median %.1f ms, worst %.1f ms "
                "(no wire floor unpaced)\n",
                goes[goes.size() / 2], goes.back());
    std::printf("hit: a go to a breakpoint hit at once, paced at %d baud: median %.1f ms, floor "
                "%.1f ms (its frames' wire time + the %.0f ms settle), ratio %.2f (goal at most "
                "1.15)\n",
                Baud, pacedGoes[pacedGoes.size() / 2], floors[floors.size() / 2], SettleMs,
                pacedRatios[pacedRatios.size() / 2]);
    return 0;
}
