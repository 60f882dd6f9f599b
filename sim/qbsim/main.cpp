// qbsim: the emulator probe with an 8051 behind it, served on a pseudo-terminal or a
// serial device; or, with --batch, the bare core running a HEX file.
#include "probe/probe.h"
#include "qbsim/batch.h"
#include "qbsim/endpoint.h"
#include "qbsim/options.h"
#include "qbsim/server.h"
#include "qbsim/uart_bridge.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Signals end the service through a descriptor the server polls, so that the
// symbolic link and the line are cleaned up on the normal path.
int blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // The signals have to be blocked for signalfd to deliver them; unblocked, their default action
    // would end the process before any destructor ran.
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        return -1;
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

bool writeFlash(const std::string &path, std::span<const uint8_t> cells) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(("qbsim: " + path).c_str());
        return false;
    }
    // The result is kept rather than returned at once, so the file gets closed on a short write
    // too. fclose can itself report a failed write of buffered data.
    const bool written = std::fwrite(cells.data(), 1, cells.size(), file) == cells.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "qbsim: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Sets up in order of dependence: signals, probe, files, line, links, serial port, then the
// server. Early returns rely on destructors to undo what was done. Locals go in reverse order, so
// each link is removed before the terminal it points to is closed.
int serve(const qbsim::Options &options) {
    const int signals = blockStopSignals();
    if (signals < 0) {
        std::perror("qbsim: signals");
        return 1;
    }
    probe::Probe probe(options.probe);
    if (options.trace)
        probe.setTrace([](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> timeline(nullptr, std::fclose);
    if (!options.timelineFile.empty()) {
        timeline.reset(std::fopen(options.timelineFile.c_str(), "w"));
        if (!timeline) {
            std::perror(("qbsim: " + options.timelineFile).c_str());
            return 1;
        }
        // The callback borrows the file while the unique_ptr keeps ownership. Flushing after each
        // event lets the file be followed during the run.
        probe.setTimeline([file = timeline.get()](const std::string &event) {
            std::fprintf(file, "%s\n", event.c_str());
            std::fflush(file);
        });
    }
    // Loaded before a line is opened, so a bad file ends the program before a client has a path to
    // connect to.
    if (!options.hexFile.empty()) {
        const std::string error = probe.loadHexFile(options.hexFile);
        if (!error.empty()) {
            std::fprintf(stderr, "qbsim: %s\n", error.c_str());
            return 1;
        }
    }

    std::string error;
    qbsim::Endpoint line =
        options.devicePath.empty()
            ? qbsim::Endpoint::openPseudoTerminal(error)
            : qbsim::Endpoint::openDevice(options.devicePath, options.baud, error);
    if (!line.isOpen()) {
        std::fprintf(stderr, "qbsim: %s\n", error.c_str());
        return 1;
    }
    qbsim::LinkGuard link;
    if (!options.linkPath.empty() && !link.create(line.path(), options.linkPath, error)) {
        std::fprintf(stderr, "qbsim: %s\n", error.c_str());
        return 1;
    }
    // The serial port: its own pseudo-terminal, standard input and output, or output only.
    std::optional<qbsim::Endpoint> uartLine;
    qbsim::LinkGuard uartLink;
    // An input of -1 means the serial port receives nothing, which is the case without --uart; its
    // output then goes to standard output.
    int uartIn = -1, uartOut = STDOUT_FILENO;
    if (options.uart == qbsim::kUartStdio) {
        uartIn = STDIN_FILENO;
    } else if (!options.uart.empty()) {
        uartLine.emplace(qbsim::Endpoint::openPseudoTerminal(error));
        if (!uartLine->isOpen() || !uartLink.create(uartLine->path(), options.uart, error)) {
            std::fprintf(stderr, "qbsim: uart: %s\n", error.c_str());
            return 1;
        }
        // The pseudo-terminal's master carries both directions.
        uartIn = uartOut = uartLine->fd();
    }
    // With -1 the object changes nothing. It is declared here, not inside the stdio branch, so
    // that the terminal mode lasts as long as the service.
    const qbsim::KeyByKeyInput keys(uartIn == STDIN_FILENO ? STDIN_FILENO : -1);
    qbsim::UartBridge uart(uartIn, uartOut, options.clockHz, stderr);

    // Printed once the links exist, and flushed because standard output is fully buffered on a
    // pipe: a script waiting for this path can then open either name.
    std::printf("%s\n", line.path().c_str());
    std::fflush(stdout);

    qbsim::Server server(line.fd(), probe, {.baud = options.baud, .clockHz = options.clockHz},
                         uart);
    int status = server.run(signals);
    close(signals);
    if (options.pacingReport) {
        const qbsim::Lateness::Summary late = server.lateness().summary();
        std::fprintf(stderr,
                     "qbsim: paced bytes late by a median of %u us, 99th percentile %u us "
                     "(%llu bytes)\n",
                     late.medianUs, late.highUs, static_cast<unsigned long long>(late.count));
    }
    // The flash is written even if the server reported a failure, and a failed write turns a good
    // status into 1.
    if (!options.flashOutFile.empty() && !writeFlash(options.flashOutFile, probe.flash().cells()))
        status = 1;
    return status;
}

} // namespace

int main(int argc, char **argv) {
    // A write to a closed pipe now returns an error instead of killing the process, which would
    // leave the symbolic links behind.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const qbsim::ParsedCommandLine parsed = qbsim::parseCommandLine(arguments);
    if (parsed.help) {
        std::fputs(qbsim::usageText().c_str(), stdout);
        return 0;
    }
    // Exit code 2 marks a bad command line, while failures of the run itself give 1. Help is
    // tested first because it returns without options as well.
    if (!parsed.options) {
        std::fprintf(stderr, "qbsim: %s\nTry 'qbsim --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->batch)
        return qbsim::runBatch(*parsed.options, stdin, stdout);
    return serve(*parsed.options);
}
