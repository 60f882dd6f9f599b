#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program run to completion: what it printed and how it ended.
struct Finished {
    int exitCode = -1; // -1 when killed for taking too long
    std::string out;
    std::string err;
};

// Runs a program with the given standard input; kills it after `limit`.
Finished runToEnd(const std::vector<std::string> &argv, const std::string &input,
                  std::chrono::milliseconds limit);

// Where a child's standard input comes from: /dev/null, a pipe the test writes to, or a
// descriptor of the test's own (a terminal, say).
struct ChildInput {
    bool pipe = false;
    int fd = -1;
};

// A program running beside the test, its standard output and error on pipes. Every wait
// is bounded; the destructor kills what is still running.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string> &argv, ChildInput input = {});
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    // Writes to a piped standard input; answers whether all of it went.
    bool send(const std::string &text);
    // The next line of standard output, without its line end.
    std::optional<std::string> readLine(std::chrono::milliseconds limit);
    // Standard output until it contains `text`; answers everything read so far.
    std::string readUntil(const std::string &text, std::chrono::milliseconds limit);
    // Standard error gathered so far (waits up to `limit` for more).
    std::string errorText(std::chrono::milliseconds limit);
    void signal(int number);
    // The exit code, or nothing when the process has not ended within `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);

  private:
    bool pump(std::chrono::milliseconds limit);

    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> status_;
};

// Runs a shell-free command line and answers whether it could be started and ended 0.
bool commandWorks(const std::vector<std::string> &argv);
