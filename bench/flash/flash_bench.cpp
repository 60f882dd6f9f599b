// The 8 KB download natively, against qbsim pacing its line at 115200 baud.
#include "child_process.h"
#include "flash_download.h"
#include "linked_link.h"
#include "pty_hop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

// The exit code tells whether the download completed, not whether it met the 1.10 goal, which is
// just printed beside the ratio.
int main() {
    using namespace std::chrono_literals;
    ChildProcess probe({QBSIM_PATH, "--baud", std::to_string(FlashDownload_Baud), "--start",
                        "halted", "--pacing-report"});
    const auto device = probe.readLine(10s);
    if (!device) {
        std::fprintf(stderr, "qbsim did not start\n");
        return 1;
    }
    // The run below is given port 3, which it turns into the option -S3, so this variable has to
    // name qbsim's device before it connects.
    setenv("SERLINK_COM3", device->c_str(), 1);
    // Has to come before the run, which splits its time into phases from the recorded exchanges.
    Recorder_InstallLinkedLink();
    const bool ran = FlashDownload_Run(3, "flash download", "natively", 1.10);
    // qbsim's own lateness is part of the figure: it says how much.
    probe.signal(SIGTERM);
    probe.wait(5s);
    const std::string probeErrors = probe.errorText(1s);
    // Looked for after qbsim has been told to end and waited for; the text is printed from this
    // phrase through the end of its line.
    const auto lateness = probeErrors.find("paced bytes late");
    if (lateness != std::string::npos)
        std::printf(
            "flash download: qbsim's %s",
            probeErrors.substr(lateness, probeErrors.find('\n', lateness) + 1 - lateness).c_str());
    std::printf("flash download: the operating system's share, a byte across a pty to a thread "
                "waiting in poll: median %.0f us (each exchange crosses two)\n",
                PtyHop_MedianUs());
    return ran ? 0 : 1;
}
