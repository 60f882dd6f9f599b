// The target's serial port as a terminal meets it: qbsim --uart on a pseudo-terminal of
// its own or on standard input and output.
#include "child_process.h"
#include "pty_line.h"
#include "sdcc_build.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <pty.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kGreeting = "Hello from the QB73K302\r\n";

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// qbsim running a program with its serial port on a pseudo-terminal behind `link`.
struct ServedProgram {
    // The order of these members matters. The link path is built from dir, the command line of sim
    // uses the link, and probePath reads the first line sim prints. Destruction runs backwards, so
    // the process is killed before the directory object goes.
    ScratchDir dir;
    std::string link = dir.path() + "/uart";
    ChildProcess sim;
    std::optional<std::string> probePath;

    // Waits up to five seconds for the first output line. If none comes, probePath stays empty,
    // which is why the tests assert it before they open a line.
    ServedProgram(const std::string &program, std::vector<std::string> options = {})
        : sim([&] {
              std::vector<std::string> argv = {QBSIM_PATH, "--hex", compileProgram(program),
                                               "--uart", link};
              argv.insert(argv.end(), options.begin(), options.end());
              return argv;
          }()),
          probePath(sim.readLine(5s)) {}
};

TEST(SimUart, GreetingShowsOnTheSerialPseudoTerminal) {
    ServedProgram served("greeting");
    ASSERT_TRUE(served.probePath);
    EXPECT_EQ(std::filesystem::read_symlink(served.link).string().rfind("/dev/pts/", 0), 0u);
    // The printed path is the probe's pseudo-terminal; the link must lead to a different one, for
    // the serial port.
    EXPECT_NE(std::filesystem::read_symlink(served.link).string(), *served.probePath);
    Line uart(served.link);
    EXPECT_EQ(uart.receive(kGreeting.size(), 5s), bytesOf(kGreeting));
    served.sim.signal(SIGTERM);
    EXPECT_EQ(served.sim.wait(5s), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(served.link));
}

struct ExchangeCase {
    const char *program;
    const char *typed;
    const char *answer;
};

// GoogleTest finds this by argument-dependent lookup and shows the program's name for a case
// instead of the bytes of the struct.
void PrintTo(const ExchangeCase &c, std::ostream *os) { *os << c.program; }

class SimUartExchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(SimUartExchange, TypedBytesComeBackAsTheProgramAnswers) {
    ServedProgram served(GetParam().program);
    ASSERT_TRUE(served.probePath);
    Line uart(served.link);
    // The second round shows that the program is still listening after its first answer. Neither
    // text contains 04h, which would make both programs park.
    for (int round = 0; round < 2; ++round) {
        uart.send(bytesOf(GetParam().typed));
        EXPECT_EQ(uart.receive(std::string(GetParam().answer).size(), 5s),
                  bytesOf(GetParam().answer))
            << "round " << round;
    }
    EXPECT_EQ(served.sim.errorText(100ms), "");
}

// The last argument turns the program's name into the test's suffix, so these names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SimUartExchange,
                         ::testing::Values(ExchangeCase{"echo", "ping\r\n", "ping\r\n"},
                                           ExchangeCase{"receiver_isr", "shout", "SHOUT"}),
                         [](const auto &info) { return std::string(info.param.program); });

TEST(SimUart, AByteTheProgramLeavesInSbufMakesTheNextOneLost) {
    ServedProgram served("greeting"); // its receiver is on, but it never reads
    ASSERT_TRUE(served.probePath);
    Line uart(served.link);
    ASSERT_EQ(uart.receive(kGreeting.size(), 5s).size(), kGreeting.size());
    // The letter a is 61h and fills SBUF, setting RI, which the greeting program never clears; b,
    // 62h, then finds RI set and is lost. Only the second byte may be reported.
    uart.send(bytesOf("ab"));
    const std::string said = served.sim.errorText(1s);
    EXPECT_NE(said.find("qbsim: uart: byte 62 received and lost: RI was still set"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("byte 61"), std::string::npos) << said;
}

TEST(SimUart, StandardInputAndOutputCarryTheSerialPort) {
    ChildProcess sim({QBSIM_PATH, "--hex", compileProgram("echo"), "--uart", "stdio"},
                     {.pipe = true});
    // Standard output carries both the path line and the serial bytes, so the path has to be read
    // off before any echo is expected.
    ASSERT_TRUE(sim.readLine(5s)); // the probe's pseudo-terminal
    ASSERT_TRUE(sim.send("over stdio\n"));
    EXPECT_EQ(sim.readLine(5s), "over stdio");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(5s), 0);
}

// A terminal on standard input hands over each key without echo while qbsim runs, and
// gets its settings back when it ends.
TEST(SimUart, ATerminalOnStandardInputIsKeyByKeyWhileServing) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    Line keyboard(master); // raw; the terminal qbsim gets is set canonical with echo
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // On Linux both ends of a pseudo-terminal share one set of settings, so making the master raw
    // cleared these flags too. They are set again after that, or the checks below could not show
    // that qbsim clears and restores them.
    before.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
    {
        ChildProcess sim({QBSIM_PATH, "--hex", compileProgram("echo"), "--uart", "stdio"},
                         {.fd = slave});
        ASSERT_TRUE(sim.readLine(5s));
        keyboard.send(bytesOf("k")); // no line end: canonical input would hold it back
        // readLine would not do here, as the echoed key brings no line end with it.
        EXPECT_EQ(sim.readUntil("k", 5s), "k");
        termios during{};
        ASSERT_EQ(tcgetattr(slave, &during), 0);
        EXPECT_FALSE(during.c_lflag & (ICANON | ECHO));
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.wait(5s), 0);
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(keyboard.receive(1, 100ms), Bytes{}) << "nothing was echoed";
    close(slave);
}

// 25 bytes at 9600 baud take 26 ms: the terminal cannot have them sooner. A floor only.
TEST(SimUart, AtARealCrystalTheGreetingTakesItsTimeOnTheLine) {
    const auto start = Clock::now();
    ServedProgram served("greeting", {"--clock", "11059200"});
    ASSERT_TRUE(served.probePath);
    Line uart(served.link);
    ASSERT_EQ(uart.receive(kGreeting.size(), 5s), bytesOf(kGreeting));
    EXPECT_GE(Clock::now() - start, 25 * 10 * 1s / 9600);
}

TEST(SimUart, NothingMovesWhileTheProbeHoldsTheCore) {
    // The core starts halted, so the first receive has to time out empty. Only after the probe's
    // frame lets the core go may the greeting appear, and then in full.
    ServedProgram served("greeting", {"--start", "halted"});
    ASSERT_TRUE(served.probePath);
    Line uart(served.link);
    EXPECT_EQ(uart.receive(1, 300ms), Bytes{});
    Line probe(*served.probePath);
    ASSERT_EQ(probe.exchange({0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF}, 6).size(), 6u); // leave
    EXPECT_EQ(uart.receive(kGreeting.size(), 5s), bytesOf(kGreeting));
}

TEST(SimUart, BytesTypedBeforeTheProgramSetsUpItsPortWaitForIt) {
    ServedProgram served("echo", {"--start", "halted"});
    ASSERT_TRUE(served.probePath);
    Line uart(served.link);
    // Sent while the core is halted, before the program has switched its receiver on. The bytes
    // must neither come back yet nor be reported lost; after the release all five are echoed.
    uart.send(bytesOf("early"));
    EXPECT_EQ(uart.receive(1, 200ms), Bytes{});
    Line probe(*served.probePath);
    ASSERT_EQ(probe.exchange({0x0F, 0x40, 0x21, 0x01, 0x00, 0xFF}, 6).size(), 6u); // leave
    EXPECT_EQ(uart.receive(5, 5s), bytesOf("early"));
    EXPECT_EQ(served.sim.errorText(100ms), "");
}

TEST(SimUart, ModeZeroPassesThroughAndIsSaidToHaveNoLine) {
    const Finished run =
        runToEnd({QBSIM_PATH, "--batch", "--hex", compileProgram("shift_register")}, "", 30s);
    EXPECT_EQ(run.exitCode, 0);
    // The byte sent in mode 0 still reaches standard output, and the report starts on a new line
    // after it.
    EXPECT_EQ(run.out.rfind("z\nstop: self-jump\n", 0), 0u) << run.out;
    EXPECT_NE(run.err.find("qbsim: uart: the program uses mode 0"), std::string::npos) << run.err;
}

TEST(SimUart, BatchTakesTheSerialInputFromStandardInput) {
    // The echo program parks on 04h without sending it back. That ends the batch run with a
    // self-jump and keeps the byte out of the expected output.
    const Finished run =
        runToEnd({QBSIM_PATH, "--batch", "--hex", compileProgram("echo"), "--uart", "stdio"},
                 "batch\x04", 30s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("batch\nstop: self-jump\n", 0), 0u) << run.out;
}

TEST(SimUart, ClearErrorsForMisusedOptions) {
    // The clash of options is expected to give 2, the code for misuse, while the ordinary file at
    // the link path further down gives 1.
    const Finished batchPty =
        runToEnd({QBSIM_PATH, "--batch", "--hex", "x.hex", "--uart", "/tmp/uart"}, "", 10s);
    EXPECT_EQ(batchPty.exitCode, 2);
    EXPECT_NE(batchPty.err.find("use --uart stdio"), std::string::npos) << batchPty.err;

    ScratchDir dir;
    const std::string file = dir.path() + "/taken";
    std::ofstream(file) << "mine\n";
    const Finished taken = runToEnd({QBSIM_PATH, "--uart", file}, "", 10s);
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("qbsim: uart: " + file + " exists and is not a symbolic link"),
              std::string::npos)
        << taken.err;
}

} // namespace
