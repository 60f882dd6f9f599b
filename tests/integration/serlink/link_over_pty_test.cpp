// The link library, through its exports, against a scripted probe on a real pty.
#include "platform/ui.h"
#include "pty_probe.h"
#include "serlink/exports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using qbtest::Bytes;

std::vector<std::string> shownTexts;
int recordMessage(const char *, const char *text, unsigned) {
    shownTexts.push_back(text);
    return platform::MsgBox_AnswerOk;
}

class LinkOverPty : public ::testing::Test {
  protected:
    void SetUp() override {
        oldDir_ = std::filesystem::current_path();
        char pattern[] = "/tmp/serlink-pty-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        platform::Ui_SetMessageSink(recordMessage);
        shownTexts.clear();
    }
    void TearDown() override {
        Close_Port();
        platform::Ui_SetMessageSink(nullptr);
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }
    static void MapPort(int port, const std::string &path) {
        setenv(("SERLINK_COM" + std::to_string(port)).c_str(), path.c_str(), 1);
    }
    // Polls for up to 200 times 5 ms, about a second, and returns whatever has arrived, so that a
    // comparison in the test shows missing bytes as well as extra ones.
    static Bytes WaitForBytes(const qbtest::PtyProbe &probe, size_t count) {
        for (int i = 0; i < 200 && probe.Received().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return probe.Received();
    }
    std::filesystem::path oldDir_, dir_;
};

TEST_F(LinkOverPty, ExchangesFramesAndLogsReplies) {
    qbtest::PtyProbe probe(qbtest::EchoScript);
    MapPort(3, probe.SlavePath());
    ASSERT_TRUE(Open_Port(3, 115200));
    // Each request differs only in its address, and the probe's data byte is that address XOR
    // 0xA5, so a reply left over from an earlier exchange would not match.
    for (uint8_t address : {0x20, 0x81, 0xE0}) {
        const uint8_t request[] = {0x0F, 0x41, address, 0x01, 0x00, 0xFF};
        uint8_t data[8] = {};
        ASSERT_TRUE(Uart_ICE_Command(32, request, 6, 6, 1, data)) << int(address);
        EXPECT_EQ(data[0], address ^ 0xA5);
    }
    Close_Port();
    std::ifstream log(dir_ / "icelog.txt");
    std::string line;
    std::getline(log, line);
    // The first line is the reply to address 0x20: the request's 0x41 comes back as 0xC1, and the
    // data byte is 0x20 ^ 0xA5 = 0x85.
    EXPECT_EQ(line, " 0F C1 20 01 85 FF");
    EXPECT_TRUE(shownTexts.empty());
}

TEST_F(LinkOverPty, SendDataPutsExactlyTheBytesOnTheLine) {
    // This probe only listens: its script gives no reply.
    qbtest::PtyProbe probe([](const Bytes &) { return std::nullopt; });
    MapPort(4, probe.SlavePath());
    ASSERT_TRUE(Open_Port(4, 115200));
    const uint8_t bytes[] = {0x00, 0xFF};
    EXPECT_TRUE(Uart_SendDataA(bytes, 2));
    // Asks for three bytes though two are expected, so the wait runs its full length and a stray
    // third byte would be seen.
    EXPECT_EQ(WaitForBytes(probe, 3), (Bytes{0x00, 0xFF}));

    uint8_t tooLong[128] = {};
    EXPECT_FALSE(Uart_SendDataA(tooLong, sizeof tooLong));
    // Gives any bytes of the refused call time to arrive before the count is checked to be still
    // 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(probe.Received().size(), 2u);
}

TEST_F(LinkOverPty, WakeUpBytesQueuedBeforeReconnectPrecedeEveryChipTag) {
    // The connect queues 00 FF and reconnects at once; the bytes must still go out.
    qbtest::PtyProbe probe(qbtest::EchoScript);
    MapPort(6, probe.SlavePath());
    ASSERT_TRUE(Open_Port(6, 115200));
    const Bytes wakeUp{0x00, 0xFF};
    // Nine bytes; the length passed to Uart_ICE_Command below has to agree.
    const Bytes chipTag{0x55, 0x0F, 'Q', '7', '3', '3', '0', '2', 0xFF};
    Bytes expected;
    // Bytes lost at a reconnect would be a matter of timing, so the sequence is repeated. Each
    // round adds 2 + 9 bytes, 330 in all, and their order is checked too.
    for (int connect = 0; connect < 30; ++connect) {
        ASSERT_TRUE(Uart_SendDataA(wakeUp.data(), 2));
        ASSERT_TRUE(Uart_Reconnect());
        uint8_t data[8] = {};
        ASSERT_TRUE(Uart_ICE_Command(23, chipTag.data(), 9, 6, 1, data)) << connect;
        expected.insert(expected.end(), wakeUp.begin(), wakeUp.end());
        expected.insert(expected.end(), chipTag.begin(), chipTag.end());
    }
    // No wait is needed here: the last command was answered, so the probe has already read its
    // bytes.
    EXPECT_EQ(probe.Received(), expected);
}

TEST_F(LinkOverPty, BytesSentButNotYetReadSurviveReconnects) {
    // Purges at an open and before a write clear what the link received, never what it
    // sent to a peer that is slow to read it.
    qbtest::PtyProbe probe([](const Bytes &) { return std::nullopt; });
    MapPort(7, probe.SlavePath());
    ASSERT_TRUE(Open_Port(7, 115200));
    // While held, the probe stands for the slow peer, so the pairs below have to outlast the
    // reconnects unread.
    probe.Hold(true);
    Bytes sent;
    for (uint8_t first : {0x00, 0xA1, 0xB1}) {
        // Adding 0xFF and cutting to a byte gives one less than the first: 0x00 is followed by
        // 0xFF, 0xA1 by 0xA0, 0xB1 by 0xB0. Each pair is distinct, so a lost one can be named.
        const uint8_t bytes[] = {first, static_cast<uint8_t>(first + 0xFF)};
        ASSERT_TRUE(Uart_SendDataA(bytes, 2));
        ASSERT_TRUE(Uart_Reconnect());
        sent.insert(sent.end(), bytes, bytes + 2);
    }
    probe.Hold(false);
    EXPECT_EQ(WaitForBytes(probe, sent.size()), sent);
}

TEST_F(LinkOverPty, MissingDeviceIsReportedAfterLogWasTruncated) {
    // Gives the log some content, so that a size of zero at the end can only come from truncation,
    // which happens even though the open fails.
    std::ofstream(dir_ / "icelog.txt") << "old traffic\n";
    MapPort(9, (dir_ / "no-such-tty").string());
    EXPECT_FALSE(Open_Port(9, 115200));
    ASSERT_EQ(shownTexts.size(), 1u);
    EXPECT_EQ(shownTexts[0], (dir_ / "no-such-tty").string() + " not found");
    EXPECT_EQ(std::filesystem::file_size(dir_ / "icelog.txt"), 0u);
}

TEST_F(LinkOverPty, ReconnectAfterCloseReopensRememberedPort) {
    qbtest::PtyProbe probe(qbtest::EchoScript);
    MapPort(5, probe.SlavePath());
    ASSERT_TRUE(Open_Port(5, 57600));
    EXPECT_TRUE(Close_Port());
    // Takes no arguments, so the port and the speed have to come from the Open_Port call above.
    ASSERT_TRUE(Uart_Reconnect());
    const uint8_t request[] = {0x0F, 0x41, 0x10, 0x01, 0x00, 0xFF};
    uint8_t data[8] = {};
    EXPECT_TRUE(Uart_ICE_Command(32, request, 6, 6, 1, data));
    EXPECT_EQ(data[0], 0x10 ^ 0xA5);
}

TEST_F(LinkOverPty, PortAboveTwentyFourOpensButNeverAcceptsReplies) {
    qbtest::PtyProbe probe(qbtest::EchoScript);
    MapPort(25, probe.SlavePath());
    ASSERT_TRUE(Open_Port(25, 115200));
    const uint8_t request[] = {0x0F, 0x41, 0x10, 0x01, 0x00, 0xFF};
    uint8_t data[8] = {};
    // The probe runs the same echo script that satisfies the other tests, so the failure lies in
    // the port number and not in a silent peer.
    EXPECT_FALSE(Uart_ICE_Command(32, request, 6, 6, 1, data));
    EXPECT_EQ(WaitForBytes(probe, 6).size(), 6u); // the request did go out
}

// What a process that never opened a port sees; run in a child, since earlier tests in
// this process may have opened one.
int neverOpenedChecks() {
    bool closed = Close_Port();
    const uint8_t request[] = {0x0F, 0x41, 0x10, 0x01, 0x00, 0xFF};
    // The 0x5C is a marker: a failed command must leave the caller's buffer as it was.
    uint8_t data[8] = {0x5C};
    bool exchanged = Uart_ICE_Command(32, request, 6, 6, 1, data);
    bool sent = Uart_SendDataA(request, 6);
    return closed && !exchanged && data[0] == 0x5C && !sent ? 0 : 1;
}

TEST(LinkWithoutPort, CloseIsHarmlessAndCommandsFail) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork
    // The statement runs in the child only, so its calls leave this process's link state
    // untouched.
    EXPECT_EXIT(std::exit(neverOpenedChecks()), ::testing::ExitedWithCode(0), "");
}

} // namespace
