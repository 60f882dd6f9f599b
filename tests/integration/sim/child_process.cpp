/*
 * Runs other programs for tests, either to their end in one call, runToEnd, or step by step
 * through ChildProcess. Both start the child with spawn, its output and error on pipes, and
 * collect the text with drain, which sets a descriptor to -1 once its pipe is closed. ChildProcess
 * gathers into two buffers: readLine removes what it returns, while readUntil and errorText leave
 * the text in place. An exit is reported as the exit code, or as 128 plus the signal number.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Returns the child's pid, or -1 when it could not be started. A negative `in` leaves the child
// with this process's standard input. The copies made by dup2 lose the close-on-exec flag, so the
// child keeps descriptors 0 to 2 but not the pipe ends they came from.
int spawn(const std::vector<std::string> &argv, int in, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Reads what is there from the descriptors into the strings; false when both are closed.
bool drain(int fds[2], std::string *texts[2], std::chrono::milliseconds limit) {
    pollfd polls[2];
    int count = 0;
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0)
            polls[count++] = {fds[i], POLLIN, 0};
    if (count == 0)
        return false;
    // A timeout or an interrupted poll counts as still open; the callers' own deadlines end the
    // wait.
    if (poll(polls, static_cast<nfds_t>(count), static_cast<int>(limit.count())) <= 0)
        return true;
    for (int p = 0; p < count; ++p) {
        // A hang-up is read as well: text may still be in the pipe, and only a read that returns 0
        // shows that it is empty.
        if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // Closed descriptors are left out of polls, so positions can shift: once fds[0] is closed,
        // polls[0] stands for fds[1]. Hence the match by descriptor.
        const int which = polls[p].fd == fds[0] ? 0 : 1;
        char buffer[4096];
        const ssize_t got = read(fds[which], buffer, sizeof buffer);
        if (got > 0) {
            texts[which]->append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(fds[which]);
            fds[which] = -1;
        }
    }
    return true;
}

} // namespace

Finished runToEnd(const std::vector<std::string> &argv, const std::string &input,
                  std::chrono::milliseconds limit) {
    Finished result;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return result;
    const int pid = spawn(argv, in[0], out[1], err[1]);
    // The parent must drop its copies of the child's ends. While it held out[1] or err[1], the
    // pipes would never report end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid > 0) {
        // Small inputs only: they fit in the pipe.
        [[maybe_unused]] const ssize_t written = write(in[1], input.data(), input.size());
    }
    // Closing the write end is what gives the child end of input.
    close(in[1]);
    int fds[2] = {out[0], err[0]};
    std::string *texts[2] = {&result.out, &result.err};
    const auto deadline = Clock::now() + limit;
    // The body is empty because drain does the work. The short limit lets the deadline be looked
    // at about every 50 ms.
    while (pid > 0 && Clock::now() < deadline && drain(fds, texts, std::chrono::milliseconds(50))) {
    }
    for (const int fd : fds)
        if (fd >= 0)
            close(fd);
    if (pid <= 0)
        return result;
    int status = 0;
    // Closed outputs do not mean that the child has exited, so its end is awaited separately,
    // under the same deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // After a timeout exitCode keeps its initial value, though the text read so far is
            // returned.
            return result;
        }
        usleep(1000);
    }
    // A child ended by SIGKILL, signal 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool commandWorks(const std::vector<std::string> &argv) {
    return runToEnd(argv, "", std::chrono::seconds(10)).exitCode == 0;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, ChildInput input) {
    // The child's input is one of three: a new pipe, the caller's descriptor, or /dev/null when
    // the caller gave a negative one.
    int in[2] = {input.fd, -1}, out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return;
    if (input.pipe ? pipe2(in, O_CLOEXEC) != 0
                   : input.fd < 0 && (in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0)
        return;
    pid_ = spawn(argv, in[0], out[1], err[1]);
    // A descriptor passed in by the caller stays the caller's to close; only one opened here is
    // closed.
    if (in[0] != input.fd)
        close(in[0]);
    in_ = in[1];
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

ChildProcess::~ChildProcess() {
    // A set status_ means that the child has been reaped, and its pid may by then belong to
    // another process.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

bool ChildProcess::send(const std::string &text) {
    // A partial write counts as failure. Without an input pipe in_ is -1 and nothing is sent.
    return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::pump(std::chrono::milliseconds limit) {
    int fds[2] = {out_, err_};
    std::string *texts[2] = {&outText_, &errText_};
    const bool open = drain(fds, texts, limit);
    // drain may have closed either one, so the members must take over the -1 or it would be closed
    // twice.
    out_ = fds[0];
    err_ = fds[1];
    return open;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (true) {
        // The buffer is searched before the clock is read, so a line already there is returned
        // even with a limit of zero. From "ab\ncd" the caller gets "ab", and "cd" stays for the
        // next call.
        const auto end = outText_.find('\n');
        if (end != std::string::npos) {
            std::string line = outText_.substr(0, end);
            outText_.erase(0, end + 1);
            return line;
        }
        if (Clock::now() >= deadline || !pump(std::chrono::milliseconds(20)))
            return std::nullopt;
    }
}

// Returns the whole buffer whether or not the text turned up, so the caller has to look for it in
// the result.
std::string ChildProcess::readUntil(const std::string &text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (outText_.find(text) == std::string::npos && Clock::now() < deadline &&
           pump(std::chrono::milliseconds(20))) {
    }
    return outText_;
}

// Keeps reading until the limit is over or both streams are closed; error text that has already
// come does not end the wait.
std::string ChildProcess::errorText(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline && pump(std::chrono::milliseconds(20))) {
    }
    return errText_;
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && !status_)
        kill(pid_, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    // Once reaped, a child cannot be waited for again, so later calls return the stored status.
    if (status_ || pid_ <= 0)
        return status_;
    const auto deadline = Clock::now() + limit;
    while (true) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        // Reading goes on during the wait, since a child blocked on a full pipe would never exit.
        pump(std::chrono::milliseconds(10));
    }
}
