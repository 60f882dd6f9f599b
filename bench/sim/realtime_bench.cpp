// qbsim at real time: how closely the program's clock follows its crystal, seen from
// outside through the serial port. A timer-driven program marks every two seconds of
// its own time at 12 MHz; a second program sends back to back at 9600 baud from
// 11.0592 MHz. Prints figures and ratios; asserts nothing. Goals: the clock within 0.5%,
// the serial rate within 1%.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bytes as they came out of the serial port, each with its arrival.
struct Arrival {
    Clock::time_point at;
    uint8_t byte;
};

// qbsim serving a program with its serial port on our end of a pipe.
class ServedProgram {
  public:
    ServedProgram(const std::string &hex, const char *clockHz) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            close(pipeEnds[0]);
            execl(QBSIM_PATH, "qbsim", "--hex", hex.c_str(), "--clock", clockHz, "--uart", "stdio",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~ServedProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }
    ServedProgram(const ServedProgram &) = delete;
    ServedProgram &operator=(const ServedProgram &) = delete;

    // What the serial port sent within `span`, after qbsim's first line (its probe's
    // pseudo-terminal).
    std::vector<Arrival> collect(Clock::duration span, std::size_t enough) {
        std::vector<Arrival> arrivals;
        bool pastFirstLine = false;
        const Clock::time_point end = Clock::now() + span;
        while (pid_ > 0 && arrivals.size() < enough && Clock::now() < end) {
            pollfd watched{output_, POLLIN, 0};
            if (poll(&watched, 1, 100) <= 0)
                continue;
            uint8_t buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < got; ++i) {
                if (pastFirstLine)
                    arrivals.push_back({now, buffer[i]});
                else
                    pastFirstLine = buffer[i] == '\n';
            }
        }
        return arrivals;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

bool build(const char *source, const std::string &hex) {
    const std::string line =
        "sdcc -mmcs51 -o '" + hex + "' '" + std::string(source) + "' > /dev/null 2>&1";
    if (std::system(line.c_str()) == 0)
        return true;
    std::fprintf(stderr, "realtime_bench: sdcc could not build %s\n", source);
    return false;
}

bool measureClock(const std::string &dir) {
    const std::string hex = dir + "/clock_marks.ihx";
    if (!build(CLOCK_MARKS_SOURCE, hex))
        return false;
    constexpr int kMarks = 6; // two seconds apart: ten seconds of program time
    ServedProgram served(hex, "12000000");
    const std::vector<Arrival> marks = served.collect(20s, kMarks);
    if (marks.size() < kMarks) {
        std::fprintf(stderr, "realtime_bench: only %zu of %d clock marks came\n", marks.size(),
                     kMarks);
        return false;
    }
    const double wall = secondsBetween(marks.front().at, marks.back().at);
    const double program = 2.0 * (kMarks - 1);
    std::printf("program clock at 12 MHz: %.0f s of program time in %.4f s, ratio %.4f "
                "(goal within 0.005 of 1)\n",
                program, wall, program / wall);
    return true;
}

bool measureSerialRate(const std::string &dir) {
    const std::string hex = dir + "/uart_stream.ihx";
    if (!build(UART_STREAM_SOURCE, hex))
        return false;
    constexpr double kExpected = 9600.0 / 10; // bytes a second, 10 bits each
    ServedProgram served(hex, "11059200");
    served.collect(500ms, SIZE_MAX); // the start, while qbsim settles
    const std::vector<Arrival> bytes = served.collect(5s, SIZE_MAX);
    if (bytes.size() < 2 || bytes.front().at == bytes.back().at) {
        std::fprintf(stderr, "realtime_bench: the serial port sent too little to measure\n");
        return false;
    }
    // Bytes arrive in batches: count those after the first batch against the time since it.
    std::size_t afterFirst = 0;
    for (const Arrival &arrival : bytes)
        afterFirst += arrival.at != bytes.front().at;
    const double rate = afterFirst / secondsBetween(bytes.front().at, bytes.back().at);
    std::printf("uart at 9600 baud from 11.0592 MHz: %.1f bytes per second (%.0f expected), "
                "ratio %.4f (goal within 0.01 of 1)\n",
                rate, kExpected, rate / kExpected);
    return true;
}

} // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "realtime-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("realtime_bench: temporary directory");
        return 1;
    }
    const bool measured = measureClock(dir) && measureSerialRate(dir);
    std::filesystem::remove_all(dir);
    return measured ? 0 : 1;
}
