// How long unloading takes when its exit hook closes the open link, as when the IDE unloads
// the driver; run under wine64 against `ptyprobe` on the COM port given as argument. The
// goal is the link's own pauses on close plus at most 100 ms.
#include "unload_with_open_port.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    // Close_Port: one 50 ms wait for the dispatcher to take its quit message, then 500 ms.
    constexpr double LinkPausesMs = 550;
    linkunload::Outcome outcome = linkunload::unloadWithOpenPort(std::atoi(argv[1]), 115200);
    if (!outcome.Opened)
        return 1;
    std::printf("unload with the port open: %.0f ms, goal %.0f ms (the link's pauses %.0f ms "
                "+ 100 ms), ratio %.2f\n",
                outcome.UnloadMs, LinkPausesMs + 100, LinkPausesMs,
                outcome.UnloadMs / (LinkPausesMs + 100));
    return 0;
}
