// The qbsim program as its clients meet it: a pseudo-terminal (or a given device), the
// path on the first line, frames answered, firmware output, signals, batch mode.
#include "child_process.h"
#include "pty_line.h"
#include "sdcc_build.h"

#include "mcs51/core.h"
#include "mcs51/intel_hex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A request as these tests build them: 0Fh, a command, an address, the number of data bytes, the
// data, FFh. The expected replies carry the command with its top bit set, so 41h is answered by
// C1h.
const Bytes kReadStatus = {0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};

std::vector<std::string> qbsim(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QBSIM_PATH);
    return arguments;
}

TEST(SimServing, AnswersFramesOnItsPseudoTerminalAcrossReopens) {
    ChildProcess sim(qbsim({"--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(path->rfind("/dev/pts/", 0), 0u) << *path;
    // The kit's link closes and reopens the port on reconnect.
    for (int round = 0; round < 3; ++round) {
        // The line lives for one round: its destructor closes the port at the end of the loop
        // body, and the next round opens the same path again.
        Line line(*path);
        ASSERT_TRUE(line.isOpen());
        EXPECT_EQ(line.exchange(kReadStatus, 6), (Bytes{0x0F, 0xC1, 0x20, 0x01, 0x02, 0xFF}))
            << "round " << round;
    }
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(5s), 0);
}

TEST(SimServing, LinkExistsWhileServingAndGoesOnEachStopSignal) {
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDir dir;
        const std::string link = dir.path() + "/com3";
        // A link left behind by a killed run is replaced.
        ASSERT_EQ(symlink("/nonexistent", link.c_str()), 0);
        ChildProcess sim(qbsim({"--link", link, "--start", "reset"}));
        const auto path = sim.readLine(5s);
        ASSERT_TRUE(path);
        // The link must be read while the program serves, since it is expected to be gone after
        // the stop signal.
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), *path);
        {
            Line line(link);
            EXPECT_EQ(line.exchange(kReadStatus, 6).size(), 6u);
        }
        sim.signal(stop);
        EXPECT_EQ(sim.wait(5s), 0) << "signal " << stop;
        // is_symlink looks at the link itself and not at its target, so a link left dangling would
        // still be caught here.
        EXPECT_FALSE(std::filesystem::is_symlink(link)) << "signal " << stop;
    }
}

TEST(SimServing, KeepsAnOrdinaryFileAtTheLinkPath) {
    ScratchDir dir;
    const std::string file = dir.path() + "/notes";
    std::ofstream(file) << "mine\n";
    // Without --batch a successful start would go on serving; the limit would then kill it and the
    // exit code would be -1, not the 1 expected below.
    const Finished run = runToEnd(qbsim({"--link", file}), "", 10s);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is not a symbolic link"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(SimServing, FirmwareOutputFollowsThePathLine) {
    const std::string hex = compileProgram("hello");
    ASSERT_FALSE(hex.empty());
    ChildProcess sim(qbsim({"--hex", hex}));
    // Takes the path line off standard output first, so that the next line read is the firmware's
    // own.
    ASSERT_TRUE(sim.readLine(5s));
    EXPECT_EQ(sim.readLine(10s), "sum=1234 hex=beef ok");
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(5s), 0);
}

TEST(SimServing, TraceShowsFramesBothWays) {
    ChildProcess sim(qbsim({"--trace", "--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    Line line(*path);
    ASSERT_EQ(line.exchange(kReadStatus, 6).size(), 6u);
    sim.signal(SIGTERM);
    ASSERT_EQ(sim.wait(5s), 0);
    // Asked for after the process has ended, when it has written all the trace it is going to
    // write.
    const std::string trace = sim.errorText(1s);
    EXPECT_NE(trace.find("-> 0F 41 20 01 00 FF\n<- 0F C1 20 01 02 FF\n"), std::string::npos)
        << trace;
}

TEST(SimServing, PacedBytesTakeAtLeastTheirWireTime) {
    ChildProcess sim(qbsim({"--baud", "1200", "--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    Line line(*path);
    const auto start = Clock::now();
    EXPECT_EQ(line.exchange(kReadStatus, 6).size(), 6u);
    // Twelve bytes of ten bits each at 1200 baud: the floor, never a speed.
    EXPECT_GE(Clock::now() - start, 100ms);
}

TEST(SimServing, AnUnfinishedFrameIsForgottenAfterAPause) {
    ChildProcess sim(qbsim({"--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    Line line(*path);
    // Stops before the length byte. Were these three bytes kept, the 0Fh that opens the next
    // request would be taken as a length of 15 and that request would go unanswered.
    line.send({0x0F, 0x40, 0x20}); // the sender gave up on this one
    EXPECT_EQ(line.receive(6, 200ms), Bytes{});
    EXPECT_EQ(line.exchange(kReadStatus, 6), (Bytes{0x0F, 0xC1, 0x20, 0x01, 0x02, 0xFF}));
}

TEST(SimServing, FaultOptionsReachTheWire) {
    // With a count of 2, the two exchanges below are answered and the third request meets silence.
    ChildProcess sim(qbsim({"--other-chip", "--silent-after", "2", "--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    Line line(*path);
    EXPECT_EQ(line.exchange({0x0F, 0x09, 0x00, 0x01, 0x00, 0xFF}, 6),
              (Bytes{0x0F, 0x89, 0x00, 0x01, 0x00, 0xFF}));
    EXPECT_EQ(line.exchange(kReadStatus, 6).size(), 6u);
    line.send(kReadStatus);
    EXPECT_EQ(line.receive(6, 300ms), Bytes{});
}

TEST(SimServing, ServesAGivenSerialDevice) {
    int master = -1, slave = -1;
    // The test holds both ends: the master becomes the probe's side of the line, and the slave is
    // handed to qbsim by name. The slave stays open here until qbsim has ended.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ttyname(slave);
    Line line(master);
    ChildProcess sim(qbsim({"--device", device, "--start", "reset"}));
    EXPECT_EQ(sim.readLine(5s), device);
    EXPECT_EQ(line.exchange(kReadStatus, 6), (Bytes{0x0F, 0xC1, 0x20, 0x01, 0x02, 0xFF}));
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(5s), 0);
    // Only the slave is closed by hand; the master belongs to the line object, whose destructor
    // closes it.
    close(slave);
}

// The kit's download over the wire: stop, erase, pages and 8-byte writes, release;
// then the chip runs the new program on its own.
TEST(SimServing, ProgramDownloadedOverTheWireRunsAfterRelease) {
    const std::string hex = compileProgram("hello");
    ASSERT_FALSE(hex.empty());
    std::ifstream file(hex, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const mcs51::HexImage image = mcs51::parseIntelHex(text);
    ASSERT_EQ(image.error, "");
    // Starting from FFh fills the gaps between chunks and the tail of the last 8-byte block. With
    // a size of 1001, the block at 1000 carries one program byte and seven of FFh.
    Bytes flash(mcs51::kFlashSize, 0xFF);
    std::size_t size = 0;
    for (const mcs51::HexChunk &chunk : image.chunks) {
        std::copy(chunk.bytes.begin(), chunk.bytes.end(), flash.begin() + chunk.address);
        // The highest end address of the chunks, whatever order they come in.
        size = std::max<std::size_t>(size, chunk.address + chunk.bytes.size());
    }

    ChildProcess sim(qbsim({"--start", "reset"}));
    const auto path = sim.readLine(5s);
    ASSERT_TRUE(path);
    Line line(*path);
    // Sent after the erase and after each block, with its reply awaited, so that the next command
    // does not go out before the answer.
    const Bytes waitDone = {0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF};
    ASSERT_EQ(line.exchange({0x0F, 0x40, 0x20, 0x01, 0x02, 0xFF}, 6).size(), 6u);
    ASSERT_EQ(line.exchange({0x0F, 0x12, 0x00, 0x01, 0x00, 0xFF}, 6).size(), 6u);
    ASSERT_EQ(line.exchange(waitDone, 6).size(), 6u);
    for (std::size_t address = 0; address < size; address += 8) {
        // A write frame carries only the low address byte, so the page goes ahead whenever that
        // byte wraps to 0. Address 0108h is thus written as 08h within page 1, chosen at 0100h.
        if (address % 256 == 0) {
            const auto page = static_cast<uint8_t>(address >> 8);
            ASSERT_EQ(line.exchange({0x0F, 0x08, 0x01, 0x01, page, 0xFF}, 6).size(), 6u);
        }
        Bytes frame{0x0F, 0x22, static_cast<uint8_t>(address), 0x08};
        frame.insert(frame.end(), flash.begin() + static_cast<std::ptrdiff_t>(address),
                     flash.begin() + static_cast<std::ptrdiff_t>(address) + 8);
        frame.push_back(0xFF);
        // The reply repeats the low address and the last data byte: the data fill frame[4] to
        // frame[11], and FFh follows at frame[12].
        ASSERT_EQ(line.exchange(frame, 6), (Bytes{0x0F, 0xA2, frame[2], 0x01, frame[11], 0xFF}));
        ASSERT_EQ(line.exchange(waitDone, 6).size(), 6u);
    }
    // Sent without waiting for a reply; the proof of release is the line the downloaded program
    // prints.
    line.send({0x0F, 0x08, 0x02, 0x01, 0x01, 0xFF});
    EXPECT_EQ(sim.readLine(10s), "sum=1234 hex=beef ok");
}

TEST(SimBatch, ReportsTheParkedProgram) {
    const std::string hex = compileProgram("sort");
    ASSERT_FALSE(hex.empty());
    // The dump covers the 16 bytes at 0100h where the sort program leaves its table, in hex: the
    // two 13 entries are the two 19s of its input.
    const Finished run =
        runToEnd(qbsim({"--batch", "--hex", hex, "--dump", "xram:0x100:16"}), "", 30s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("stop: self-jump\n", 0), 0u) << run.out;
    // The leading line end pins the row to the start of a line, and the trailing one rules out
    // extra bytes.
    EXPECT_NE(run.out.find("\nxram 0100: 00 01 03 05 07 13 13 1F 2A 40 4D 63 80 96 C8 FF\n"),
              std::string::npos)
        << run.out;

    // Reaching the instruction limit also ends with exit code 0, so a caller has to tell it from a
    // parked program by the stop line.
    const Finished limited = runToEnd(qbsim({"--batch", "--hex", hex, "--max", "10"}), "", 30s);
    EXPECT_EQ(limited.exitCode, 0);
    EXPECT_NE(limited.out.find("stop: limit\ninstructions: 10\n"), std::string::npos)
        << limited.out;
}

TEST(SimBatch, ClearErrorsForBadInput) {
    // --hex comes last and so has no value. Such misuse exits with 2, while a file that cannot be
    // opened exits with 1.
    const Finished badOption = runToEnd(qbsim({"--batch", "--hex"}), "", 10s);
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_NE(badOption.err.find("bad or missing value for --hex"), std::string::npos)
        << badOption.err;

    const Finished missing = runToEnd(qbsim({"--batch", "--hex", "/nonexistent.hex"}), "", 10s);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent.hex: cannot be opened"), std::string::npos)
        << missing.err;
}

} // namespace
