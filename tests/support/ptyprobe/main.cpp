// ptyprobe [--link PATH] [--baud N]: serves the echo script on a new pseudo-terminal,
// prints its path, and runs until stdin closes or a signal arrives.
#include "pty_probe.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv) {
    std::string link;
    int baud = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--link"))
            link = argv[i + 1];
        else if (!std::strcmp(argv[i], "--baud"))
            baud = std::atoi(argv[i + 1]);
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qbtest::PtyProbe probe(qbtest::EchoScript, baud);
    if (!link.empty()) {
        unlink(link.c_str());
        if (symlink(probe.SlavePath().c_str(), link.c_str()) != 0) {
            std::perror("symlink");
            return 1;
        }
    }
    std::printf("%s\n", probe.SlavePath().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    probe.Stop();
    if (!link.empty())
        unlink(link.c_str());
    std::fprintf(stderr, "ptyprobe: %zu bytes received\n", probe.Received().size());
    return 0;
}
