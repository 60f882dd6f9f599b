/*
 * Feeds reply bytes straight into the reply rules, with no sender, worker or second thread, and
 * checks what they leave in the shared link state. A test stores the command and the expected
 * length, then calls FeedReplyByte once per byte. The outcome shows in the reply event, the data
 * area, the receive position and the recorded message boxes. Since all of that is process-wide,
 * each test starts with ResetLinkState. One table covers the verdict per command; the tests after
 * it cover start byte, port range and buffer limit.
 */
#include "link_fixture.h"
#include "serlink/reply_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace serlink {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the command table: the state before the reply, the bytes fed, and what must be left
// afterwards.
struct RuleCase {
    const char *Name;
    uint8_t Command;
    Bytes Request;
    // The length stored as expected, not the size of Reply. Commands 13 and 45 have 99 here with
    // seven-byte replies, which shows that their acceptance does not wait for that length.
    int ReplyLength;
    Bytes Reply;
    bool Accepted;
    Bytes DataAfter;          // reply data area afterwards (starts as AA x8)
    const char *Message = ""; // message box text, or empty for none
};

class ReplyRules : public ::testing::TestWithParam<RuleCase> {
  protected:
    void SetUp() override { test::ResetLinkState(); }
    test::MessageRecorder messages;
};

// A zero wait only polls. That is enough because the rules run inside FeedReplyByte on this same
// thread, so the verdict is in once the last byte has been fed.
bool replyAccepted() { return platform::Event_Wait(Link_State().Reply, 0); }

std::string dataArea() {
    std::string text;
    // Two digits, a space and the terminating zero fill the four characters exactly.
    char hex[4];
    for (int i = 0; i < ReplyDataSize; ++i) {
        std::snprintf(hex, sizeof hex, "%02X ", Link_State().ReplyData.Get(i));
        text += hex;
    }
    return text;
}

// Pads to the eight bytes of the data area with the 0xAA filler, so that a row lists just the
// copied bytes: {0x08} becomes 08 followed by seven times AA.
std::string hexOf(const Bytes &bytes) {
    Bytes padded = bytes;
    padded.resize(ReplyDataSize, 0xAA);
    std::string text;
    char hex[4];
    for (uint8_t b : padded) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        text += hex;
    }
    return text;
}

TEST_P(ReplyRules, JudgesReply) {
    const RuleCase &c = GetParam();
    LinkState &s = Link_State();
    // The filler tells copied bytes from untouched ones, so a row with an empty DataAfter proves
    // that nothing was written.
    for (int i = 0; i < ReplyDataSize; ++i)
        s.ReplyData.Set(i, 0xAA);
    s.CurrentCommand.store(c.Command);
    for (size_t i = 0; i < c.Request.size(); ++i)
        s.Request.Set(static_cast<int>(i), c.Request[i]);
    // Stored even when the row has no request: the length is then 0.
    s.RequestLength.store(static_cast<int>(c.Request.size()));
    s.ExpectedReplyLength.store(c.ReplyLength);
    // The result 0 means that the byte was collected, not that the reply is good, so it is
    // expected for refused replies as well.
    for (uint8_t b : c.Reply)
        EXPECT_EQ(FeedReplyByte(b, 1), 0);

    EXPECT_EQ(replyAccepted(), c.Accepted);
    EXPECT_EQ(dataArea(), hexOf(c.DataAfter));
    std::vector<std::string> shown = test::MessageRecorder::Texts();
    if (*c.Message) {
        // Stops here on a wrong count, because shown[0] would not exist if no box had been raised.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.Message);
    } else {
        EXPECT_TRUE(shown.empty());
    }
    // Acceptance starts collection over; otherwise the bytes stay collected.
    EXPECT_EQ(s.ReceivePosition.load(), c.Accepted ? 0 : static_cast<int>(c.Reply.size()));
}

// Request for the rows of commands 3 and 43. Command 3 accepts a reply with 0x02 in the fifth
// byte, as here, and refuses one with 0x00. Command 43 raises a box for that 0x00 but accepts it
// all the same.
const Bytes Stop = {0x0F, 0x40, 0x20, 0x01, 0x02, 0xFF};

// In most data replies the fourth byte counts the data, between four leading bytes and one closing
// 0xFF. Command 53 with a count of 15 thus expects 4 + 15 + 1 = 20 bytes, of which the first eight
// are copied. The row names become test names, so they must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    CommandTable, ReplyRules,
    ::testing::Values(
        RuleCase{
            "ReadCtlDatCopiesOne", 30, {}, 6, {0x0F, 0xC1, 0x20, 0x01, 0x08, 0xFF}, true, {0x08}},
        RuleCase{"ReadBpCopiesTwo",
                 28,
                 {},
                 7,
                 {0x0F, 0xC0, 0x10, 0x02, 0x12, 0x34, 0xFF},
                 true,
                 {0x12, 0x34}},
        RuleCase{"ReadFlash8CopiesEight",
                 1,
                 {},
                 13,
                 {0x0F, 0x80, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF},
                 true,
                 {1, 2, 3, 4, 5, 6, 7, 8}},
        RuleCase{"Command0CopiesEight",
                 0,
                 {},
                 13,
                 {0x0F, 0x80, 0x00, 0x08, 9, 8, 7, 6, 5, 4, 3, 2, 0xFF},
                 true,
                 {9, 8, 7, 6, 5, 4, 3, 2}},
        RuleCase{"Command53CopiesReplyData",
                 53,
                 {},
                 8,
                 {0x0F, 0x80, 0, 3, 0x11, 0x22, 0x33, 0xFF},
                 true,
                 {0x11, 0x22, 0x33}},
        RuleCase{"Command53CapsAtEightBytes",
                 53,
                 {},
                 20,
                 {0x0F, 0x80, 0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xFF},
                 true,
                 {1, 2, 3, 4, 5, 6, 7, 8}},
        RuleCase{"ChipStatusCopiesUnchecked",
                 52,
                 {},
                 6,
                 {0x0F, 0x00, 0x00, 0x00, 0x80, 0x00},
                 true,
                 {0x80}},
        RuleCase{"SetSfrNoCopy", 31, {}, 6, {0x0F, 0xC0, 0x21, 0x01, 0x55, 0xFF}, true, {}},
        RuleCase{"ConnectAccepted", 23, {}, 6, {0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFF}, true, {}},
        RuleCase{"ConnectRefused",
                 23,
                 {},
                 6,
                 {0x0F, 0x80, 0x00, 0x01, 0xFF, 0x00},
                 false,
                 {},
                 "Please reset MCU and try again!"},
        RuleCase{"Command2Accepted", 2, {}, 6, {0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFF}, true, {}},
        RuleCase{"Command2LongerThanFrameRefused",
                 2,
                 {},
                 7,
                 {0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFF, 0x00},
                 false,
                 {},
                 "Please reset MCU and try again!"},
        RuleCase{"StopAccepted", 3, Stop, 6, {0x0F, 0xC0, 0x20, 0x01, 0x02, 0xFF}, true, {}},
        RuleCase{"StopRefused",
                 3,
                 Stop,
                 6,
                 {0x0F, 0xC0, 0x20, 0x01, 0x00, 0xFF},
                 false,
                 {},
                 "Please reset MCU and try again!"},
        RuleCase{"McuStopComplainsButAccepts",
                 43,
                 Stop,
                 6,
                 {0x0F, 0xC0, 0x20, 0x01, 0x00, 0xFF},
                 true,
                 {},
                 "MCUSTOP response error!"},
        RuleCase{"PageSelectAccepted", 4, {}, 6, {0x0F, 0x88, 0x00, 0x01, 0x00, 0xFF}, true, {}},
        RuleCase{
            "PageSelectSilentlyRefused", 4, {}, 6, {0x0F, 0x89, 0x00, 0x01, 0x00, 0xFF}, false, {}},
        RuleCase{"WriteFlashAccepted", 5, {}, 6, {0x0F, 0xA2, 0x00, 0x01, 0x00, 0xFF}, true, {}},
        RuleCase{"EraseNeedsFourBytes", 9, {}, 6, {0x0F, 0x92, 0x00, 0x02, 0x00, 0xFF}, false, {}},
        RuleCase{"Command11Accepted", 11, {}, 6, {0x0F, 0x98, 0x00, 0x01, 0x00, 0xFF}, true, {}},
        RuleCase{"WaitDoneAccepted", 12, {}, 6, {0x0F, 0x80, 0x77, 0x01, 0x00, 0xFF}, true, {}},
        RuleCase{"Command13AcceptsOnPattern",
                 13,
                 {},
                 99,
                 {0x0F, 0x8E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF},
                 true,
                 {}},
        RuleCase{"Command15AcceptsFirstByte", 15, {}, 1, {0x0F}, true, {}},
        RuleCase{"Command45EchoMatches",
                 45,
                 {0x0F, 0x8E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF},
                 99,
                 {0x0F, 0x8E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF},
                 true,
                 {}},
        RuleCase{"Command45EchoDiffers",
                 45,
                 {0x0F, 0x0E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF},
                 99,
                 {0x0F, 0x8E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF},
                 false,
                 {},
                 "Please reset MCU and try again!"},
        RuleCase{"Opcode47Accepted", 47, {}, 6, {0x0F, 0xC0, 0x18, 0x01, 0x00, 0xFF}, true, {}},
        RuleCase{"AutobaudRefused",
                 50,
                 {},
                 6,
                 {0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFE},
                 false,
                 {},
                 "ISP Autobaudrate response error!"},
        RuleCase{"ReleaseAcceptsAnyByte", 49, {}, 6, {0x0F}, true, {}},
        RuleCase{"Command24AcceptsAtLength", 24, {}, 6, {0x0F, 1, 2, 3, 4, 5}, true, {}},
        RuleCase{"ShortReplyWaits", 39, {}, 6, {0x0F, 0xC0, 0x21, 0x01, 0x33}, false, {}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(IdleCommands, RestartCollectionEveryByte) {
    test::ResetLinkState();
    // These commands take the start byte without ever building up a reply: each call returns 0,
    // yet the position is back at 0 and the event stays unset.
    for (int id : {7, 8, 10, 20, 21, 22, 33, 37, 40, 54, 200}) {
        Link_State().CurrentCommand.store(static_cast<uint8_t>(id));
        EXPECT_EQ(FeedReplyByte(0x0F, 1), 0);
        EXPECT_EQ(Link_State().ReceivePosition.load(), 0) << "command " << id;
        EXPECT_FALSE(replyAccepted());
    }
}

// Fixes command 30 with a six-byte reply, whose fifth byte is the one data byte, so that these
// tests vary only the byte stream and the port.
class ReplyMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ResetLinkState();
        Link_State().CurrentCommand.store(30);
        Link_State().ExpectedReplyLength.store(6);
    }
    test::MessageRecorder messages;
};

TEST_F(ReplyMachine, DropsBytesBeforeStartByte) {
    EXPECT_EQ(FeedReplyByte(0x55, 1), -1);
    EXPECT_EQ(FeedReplyByte(0xAA, 1), -1);
    // The two dropped bytes do not count towards the expected six, so this reply completes exactly
    // on its 0xFF.
    for (uint8_t b : {0x0F, 0xC0, 0x20, 0x01, 0x42, 0xFF})
        EXPECT_EQ(FeedReplyByte(b, 1), 0);
    EXPECT_TRUE(replyAccepted());
    EXPECT_EQ(Link_State().ReplyData.Get(0), 0x42);
}

TEST_F(ReplyMachine, StartByteInsideReplyIsData) {
    // If the second 0x0F restarted collection, only two bytes would be held at the end and the
    // reply would not be accepted.
    for (uint8_t b : {0x0F, 0xC0, 0x20, 0x01, 0x0F, 0xFF})
        FeedReplyByte(b, 1);
    EXPECT_TRUE(replyAccepted());
    EXPECT_EQ(Link_State().ReplyData.Get(0), 0x0F);
}

TEST_F(ReplyMachine, ReplyWithoutStartByteIsNeverCollected) {
    // The bytes after the first would fit a reply to command 30, but without 0x0F ahead of them
    // all six are turned away and the position never moves.
    for (uint8_t b : {0xC0, 0x20, 0x01, 0x42, 0xFF, 0x00})
        EXPECT_EQ(FeedReplyByte(b, 1), -1);
    EXPECT_FALSE(replyAccepted());
    EXPECT_EQ(Link_State().ReceivePosition.load(), 0);
}

TEST_F(ReplyMachine, LenientCheckComplainsAfterEarlierAcceptance) {
    for (uint8_t b : {0x0F, 0xC0, 0x20, 0x01, 0x01, 0xFF})
        FeedReplyByte(b, 1);
    // The first reply set the event. Without this reset the later check could pass on that old
    // signal alone.
    platform::Event_Reset(Link_State().Reply);
    // The start-wait flag is now clear, so a reply without 0x0F is collected.
    for (uint8_t b : {0x0E, 0xC0, 0x20, 0x01, 0x02, 0xFF})
        EXPECT_EQ(FeedReplyByte(b, 1), 0);
    EXPECT_TRUE(replyAccepted());
    EXPECT_EQ(Link_State().ReplyData.Get(0), 0x02);
    // Exactly one text: the first reply was accepted quietly, and the wrong first byte of the
    // second raised the box without blocking acceptance or the copy of 0x02.
    EXPECT_EQ(test::MessageRecorder::Texts(),
              std::vector<std::string>{"READCTLDAT response error!"});
}

TEST_F(ReplyMachine, RefusesPortsOutsideOneToTwentyFour) {
    for (int port : {0, -1, 25, 99})
        EXPECT_EQ(FeedReplyByte(0x0F, port), -1) << port;
    EXPECT_EQ(Link_State().ReceivePosition.load(), 0);
    // Port 24 is the last one accepted. The refused calls before it left the machine still waiting
    // for its start byte.
    EXPECT_EQ(FeedReplyByte(0x0F, 24), 0);
}

TEST_F(ReplyMachine, NeverWritesPastReceiveBuffer) {
    // Far more than the buffer holds, so the reply cannot complete and reset the position before
    // the buffer is full.
    Link_State().ExpectedReplyLength.store(500);
    int refused = 0;
    // The first byte must be 0x0F or nothing would be collected. Of the 150 bytes, 100 fill the
    // buffer and the other 50 each return -1.
    for (int i = 0; i < 150; ++i)
        refused += FeedReplyByte(i == 0 ? 0x0F : 0x33, 1) == -1;
    // The position stops at the capacity instead of wrapping or starting over.
    EXPECT_EQ(Link_State().ReceivePosition.load(), ReceiveCapacity);
    EXPECT_EQ(refused, 50);
    EXPECT_FALSE(replyAccepted());
}

} // namespace
} // namespace serlink
