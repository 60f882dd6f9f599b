/*
 * Starts the program at QBSIM_PATH with the given options and takes the first line it prints as
 * the path of its device. The constructor puts the child's standard output on a pipe, and
 * firstLine waits on that pipe for at most ten seconds. If a step fails, the path stays empty,
 * which is how a caller learns of it. The destructor kills and reaps the child, then closes the
 * pipe.
 */
#include "simulated_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The first line of the program's output, waiting at most `limit`.
std::string firstLine(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = Clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
        // The time left is worked out anew on each pass, so a line that arrives in pieces cannot
        // stretch the limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd poller{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        text.append(buffer, static_cast<size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

SimulatedProbe::SimulatedProbe(const std::vector<std::string> &options) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv = {QBSIM_PATH};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<char *> args;
    // The pointers refer to the strings in argv, which must not change until the spawn is done.
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits early gives end of file at once
    // instead of a full wait.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    if (pid_ > 0)
        device_ = firstLine(output_, std::chrono::seconds(10));
}

SimulatedProbe::~SimulatedProbe() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0)
        close(output_);
}
