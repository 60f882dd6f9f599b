// Runs under wine64 against the scripted probe on the COM port given as the argument:
// unloading a library whose exit hook closes the open link ends the link's threads
// normally and returns.
#include "unload_with_open_port.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    linkunload::Outcome outcome = linkunload::unloadWithOpenPort(port, 115200);
    for (const std::string &text : outcome.DebugTexts)
        std::printf("debug text: %s\n", text.c_str());
    std::printf("unload took %.0f ms\n", outcome.UnloadMs);
    bool abnormal = std::find(outcome.DebugTexts.begin(), outcome.DebugTexts.end(),
                              "abnormal end...") != outcome.DebugTexts.end();
    bool ok = outcome.Opened && outcome.LinkReleased && !abnormal;
    std::printf("%s: port opened %d, link released %d, abnormal end %d\n", ok ? "ok" : "FAILED",
                outcome.Opened, outcome.LinkReleased, abnormal);
    return ok ? 0 : 1;
}
