// Figures of the target run through the driver and the link to qbsim, as qbhost runs it:
// how much of one core the host spends while the target runs freely for 10 s (goal at
// most 2%); how long a go takes to return once the target halts at a breakpoint, unpaced
// and against qbsim pacing its line at 115200 baud, as a ratio to its frames' wire time
// plus the 10 ms settle (goal at most 1.15); and one instruction step as qbhost's stepi
// does it (the register window refreshed before, the step, the window refreshed and
// redrawn after), paced, as a ratio to its frames' wire time (goal at most 1.3). qbsim
// traces the frames, so that each go's and step's own bytes are counted, and every
// exchange is recorded, so that each figure says where its time goes.
#include "child_process.h"
#include "exec_host.h"
#include "linked_link.h"
#include "pty_hop.h"
#include "span_breakdown.h"

#include "driver/agdi.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int Baud = 115200;
constexpr double SettleMs = 10;
constexpr int Goes = 20;
constexpr int Steps = 50;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct PacedFigure {
    std::vector<double> Ms, FloorMs, Ratios;
    std::vector<SpanShares> Spans;
};

// Runs `action` the given number of times on the paced line: each time against its own
// frames' wire time plus `fixedMs`, and where its time went.
PacedFigure timePaced(ChildProcess &probe, int times, double fixedMs,
                      const std::function<void()> &action) {
    PacedFigure figure;
    for (int i = 0; i < times; ++i) {
        const std::size_t tracedBefore = probe.errorText(50ms).size();
        Recorder_Clear();
        const int64_t start = Recorder_NowNs();
        action();
        const int64_t end = Recorder_NowNs();
        const double ms = static_cast<double>(end - start) / 1e6;
        const double floor =
            ExecHost_TracedBytes(probe.errorText(50ms).substr(tracedBefore)) * 10e3 / Baud +
            fixedMs;
        figure.Ms.push_back(ms);
        figure.FloorMs.push_back(floor);
        figure.Ratios.push_back(ms / floor);
        figure.Spans.push_back(Span_Measure(Recorder_Records(), start, end, Baud));
    }
    return figure;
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
    const uint32_t hit = ExecHost_HitAddress((folder / "spin.map").string());
    ChildProcess probe({QBSIM_PATH, "--hex", (folder / "spin.ihx").string()});
    const auto device = probe.readLine(10s);
    if (!device || hit == 0) {
        std::fprintf(stderr, "qbsim did not start\n");
        return 1;
    }
    Recorder_InstallLinkedLink();
    HostBreakpoint *first = nullptr;
    platform::WindowHandle window = ExecHost_Start(&first);
    if (!ExecHost_Connect(*device)) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }

    // A free run, stopped from another thread through the host window after 10 s.
    std::thread stopper([window] {
        std::this_thread::sleep_for(10s);
        platform::Ui_PostMessage(window, ExecHost_Message, ExecHost_StopButton, 0);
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
    for (int i = 0; i < Goes; ++i) {
        const auto start = Clock::now();
        AG_GoStep(GoStep_Go, 0, nullptr);
        goes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ExecHost_Disconnect();

    // The same goes on a paced line, then steps from where they halt.
    ChildProcess pacedProbe({QBSIM_PATH, "--hex", (folder / "spin.ihx").string(), "--baud",
                             std::to_string(Baud), "--trace", "--pacing-report"});
    const auto pacedDevice = pacedProbe.readLine(10s);
    first = nullptr;
    if (!pacedDevice || !ExecHost_Connect(*pacedDevice) || !ExecHost_RegisterView()) {
        std::fprintf(stderr, "connect to the paced qbsim failed\n");
        return 1;
    }
    first = &bp;
    const PacedFigure paced =
        timePaced(pacedProbe, Goes, SettleMs, [] { AG_GoStep(GoStep_Go, 0, nullptr); });
    first = nullptr;
    const PacedFigure steps = timePaced(pacedProbe, Steps, 0, [] {
        ExecHost_Redraw();
        AG_GoStep(GoStep_Step, 1, nullptr);
        ExecHost_Redraw();
    });
    ExecHost_Disconnect();
    platform::Ui_DestroyHostWindow(window);
    pacedProbe.signal(SIGTERM);
    pacedProbe.wait(5s);
    const std::string probeErrors = pacedProbe.errorText(1s);
    const auto lateness = probeErrors.find("paced bytes late");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);

    std::printf("host CPU while the target runs freely: %.3f s in %.1f s, %.2f%% of one core "
                "(goal at most 2%%)\n",
                cpu, wall, 100 * cpu / wall);
    std::printf("hit, unpaced: a go to a breakpoint hit at once, median %.1f ms, worst %.1f ms "
                "(no wire floor unpaced)\n",
                median(goes), *std::max_element(goes.begin(), goes.end()));
    std::printf("hit: a go to a breakpoint hit at once, paced at %d baud: median %.1f ms, floor "
                "%.1f ms (its frames' wire time + the %.0f ms settle), ratio %.2f (goal at most "
                "1.15)\n",
                Baud, median(paced.Ms), median(paced.FloorMs), SettleMs, median(paced.Ratios));
    std::printf("step: one instruction step as qbhost's stepi does it (step, PC, changed "
                "registers), paced at %d baud: median %.1f ms, floor %.1f ms (its frames' wire "
                "time), ratio %.2f (goal at most 1.3)\n",
                Baud, median(steps.Ms), median(steps.FloorMs), median(steps.Ratios));
    Span_Print("hit", paced.Spans);
    Span_Print("step", steps.Spans);
    std::printf("the operating system: a byte across a pty to a thread waiting in poll, median "
                "%.0f us (an exchange's turnaround crosses two)\n",
                PtyHop_MedianUs());
    if (lateness != std::string::npos)
        std::printf(
            "qbsim's %s",
            probeErrors.substr(lateness, probeErrors.find('\n', lateness) + 1 - lateness).c_str());
    return 0;
}
