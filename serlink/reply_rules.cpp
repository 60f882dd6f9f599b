/*
 * Collects reply bytes one at a time and decides by the current command's table entry when they
 * make an acceptable reply. FeedReplyByte filters and stores a byte; applyRule then judges the
 * buffer, copies the reply data and calls accept, which sets the Reply event that the worker waits
 * for. Position, buffer and lengths live in LinkState and must be set up by Exchange_Run before
 * the first byte comes. A reply that is never accepted leaves the worker to its timeout.
 */
#include "serlink/reply_rules.h"

#include "platform/ui.h"
#include "serlink/exchange_marks.h"
#include "serlink/ice_log.h"
#include "serlink/link_state.h"

#include <array>

namespace serlink {

namespace {

// AtLength judges on the byte that brings the count to exactly the expected reply length,
// EveryByte after each stored byte.
enum class When : uint8_t { AtLength, EveryByte };

enum class Test : uint8_t {
    None,          // accept
    Prefix,        // the first bytes equal the pattern
    WholeExpected, // the reply equals the pattern over the expected reply length
    WholeRequest,  // the reply equals the pattern over the request length
    StartByte,     // receive byte 0 is 0x0F
    EchoesRequest, // once the pattern is there, the reply must repeat the request
    LogOnly,       // log the byte, start over, never accept
    LogAndAccept,  // log the byte, accept without a frame line
};

enum class Copy : uint8_t { None, One, Two, Eight, AllData };

struct ReplyRule {
    When Trigger = When::EveryByte;
    Test Check = Test::LogOnly;
    Copy Take = Copy::None;
    const uint8_t *Pattern = nullptr;
    int PatternLength = 0;
    const char *Message = nullptr; // shown when the check fails
    bool AcceptAnyway = false;     // accept after the message all the same
};

constexpr uint8_t ChipAnswer[] = {0x0F, 0x80, 0x00, 0x01, 0xFF, 0xFF};
constexpr uint8_t StopAnswer[] = {0x0F, 0xC0, 0x20, 0x01, 0x02, 0xFF};
constexpr uint8_t PageAnswer[] = {0x0F, 0x88};
constexpr uint8_t WriteAnswer[] = {0x0F, 0xA2};
constexpr uint8_t EraseAnswer[] = {0x0F, 0x92, 0x00, 0x01};
constexpr uint8_t Answer98[] = {0x0F, 0x98, 0x00, 0x01};
constexpr uint8_t DoneAnswer[] = {0x0F, 0x80};
constexpr uint8_t EchoMark[] = {0x0F, 0x8E, 0x02, 0xCC, 0xCC, 0xCC, 0xFF};

constexpr const char *ResetMcu = "Please reset MCU and try again!";

// N comes from the array, so the stored length follows the pattern: 6 for ChipAnswer, 2 for
// PageAnswer.
template <int N>
constexpr ReplyRule matching(When when, Test test, const uint8_t (&pattern)[N],
                             const char *message = nullptr, bool acceptAnyway = false) {
    return {when, test, Copy::None, pattern, N, message, acceptAnyway};
}

// Accepts on length alone; the content is not looked at.
constexpr ReplyRule acceptAt(Copy copy = Copy::None) {
    return {When::AtLength, Test::None, copy, nullptr, 0, nullptr, false};
}

// Lenient: a reply without its start byte is complained about, then taken all the same.
constexpr ReplyRule lenient(Copy copy, const char *message) {
    return {When::AtLength, Test::StartByte, copy, nullptr, 0, message, true};
}

// Indexed by the command byte: 256 entries cover every uint8_t value, so the lookup needs no range
// check.
constexpr std::array<ReplyRule, 256> buildRules() {
    std::array<ReplyRule, 256> rules{}; // unlisted ids only log what arrives
    rules[0] = acceptAt(Copy::Eight);
    rules[1] = acceptAt(Copy::Eight);
    rules[2] = matching(When::AtLength, Test::WholeExpected, ChipAnswer, ResetMcu);
    rules[3] = matching(When::AtLength, Test::WholeRequest, StopAnswer, ResetMcu);
    rules[4] = matching(When::AtLength, Test::Prefix, PageAnswer);
    rules[5] = matching(When::AtLength, Test::Prefix, WriteAnswer);
    rules[6] = acceptAt();
    rules[9] = matching(When::AtLength, Test::Prefix, EraseAnswer);
    rules[11] = matching(When::AtLength, Test::Prefix, Answer98);
    rules[12] = matching(When::AtLength, Test::Prefix, DoneAnswer);
    // No message here: the check fails on each of the first six bytes of the seven-byte pattern,
    // and a message would pop up every time.
    rules[13] = matching(When::EveryByte, Test::Prefix, EchoMark);
    for (int id : {14, 16, 18, 19, 24, 46})
        rules[id] = acceptAt();
    // The first stored byte completes these replies, whatever length the caller expects.
    for (int id : {15, 17})
        rules[id] = {When::EveryByte, Test::None};
    rules[23] = matching(When::AtLength, Test::Prefix, ChipAnswer, ResetMcu);
    rules[25] = lenient(Copy::None, "EXITICE response error!");
    rules[26] = lenient(Copy::None, "SETBP response error!");
    rules[27] = lenient(Copy::None, "SETBPEN response error!");
    rules[28] = lenient(Copy::Two, "READBP response error!");
    rules[29] = lenient(Copy::One, "READBPEN response error!");
    rules[30] = lenient(Copy::One, "READCTLDAT response error!");
    rules[31] = lenient(Copy::None, "SETSFR response error!");
    rules[32] = lenient(Copy::One, "READSFR response error!");
    rules[34] = lenient(Copy::One, "READSFRPC response error!");
    rules[35] = lenient(Copy::None, "SETIDAT response error!");
    rules[36] = lenient(Copy::One, "READIDAT response error!");
    rules[38] = lenient(Copy::None, "SETXDAT response error!");
    rules[39] = lenient(Copy::One, "READXDAT response error!");
    rules[41] = lenient(Copy::None, "SETXDATR response error!");
    rules[42] = lenient(Copy::One, "READXDATR response error!");
    // Compares as entry 3 does, but a mismatch is accepted after the message.
    rules[43] =
        matching(When::AtLength, Test::WholeRequest, StopAnswer, "MCUSTOP response error!", true);
    rules[44] = lenient(Copy::None, "MCURUN response error!");
    rules[45] = matching(When::EveryByte, Test::EchoesRequest, EchoMark, ResetMcu);
    // Entries 47 and 48 make the same start-byte check as lenient(), but refuse the reply after
    // the message.
    rules[47] = {When::AtLength, Test::StartByte, Copy::None, nullptr, 0, ResetMcu, false};
    rules[48] = {
        When::AtLength, Test::StartByte, Copy::None, nullptr, 0, "F5OPCODE response error!", false};
    rules[49] = {When::EveryByte, Test::LogAndAccept};
    rules[50] =
        matching(When::AtLength, Test::Prefix, ChipAnswer, "ISP Autobaudrate response error!");
    rules[51] = acceptAt(Copy::One);
    rules[52] = acceptAt(Copy::One);
    rules[53] = acceptAt(Copy::AllData);
    return rules;
}

constexpr std::array<ReplyRule, 256> Rules = buildRules();

enum class Verdict { Pass, Fail, Pending };

// Neither side is range-checked: count must fit both the pattern and the receive buffer. A count
// of zero matches.
bool receivedEquals(const LinkState &s, const uint8_t *pattern, int count) {
    for (int i = 0; i < count; ++i)
        if (s.Receive.Get(i) != pattern[i])
            return false;
    return true;
}

// A fixed frame can only equal a reply as long as itself.
bool receivedIsFrame(const LinkState &s, const ReplyRule &rule, int length) {
    // The length test comes first so that the pattern is not read past its end: against the six
    // bytes of StopAnswer, a length of 4 compares four bytes and a length of 7 is refused unread.
    return length <= rule.PatternLength && receivedEquals(s, rule.Pattern, length);
}

bool receivedEchoesRequest(const LinkState &s) {
    int length = s.RequestLength.load();
    // A request can hold 256 bytes but the receive buffer 100, so the loop stops at 100 and the
    // final return refuses any longer request.
    for (int i = 0; i < length && i < ReceiveCapacity; ++i)
        if (s.Receive.Get(i) != s.Request.Get(i))
            return false;
    return length <= ReceiveCapacity;
}

Verdict judge(const LinkState &s, const ReplyRule &rule) {
    auto verdict = [](bool pass) { return pass ? Verdict::Pass : Verdict::Fail; };
    switch (rule.Check) {
    case Test::Prefix:
        return verdict(receivedEquals(s, rule.Pattern, rule.PatternLength));
    case Test::WholeExpected:
        return verdict(receivedIsFrame(s, rule, s.ExpectedReplyLength.load()));
    case Test::WholeRequest:
        return verdict(receivedIsFrame(s, rule, s.RequestLength.load()));
    case Test::StartByte:
        return verdict(s.Receive.Get(0) == 0x0F);
    case Test::EchoesRequest:
        // Pending keeps an incomplete pattern from counting as a failure, which would show the
        // rule's message on each early byte.
        if (!receivedEquals(s, rule.Pattern, rule.PatternLength))
            return Verdict::Pending;
        return verdict(receivedEchoesRequest(s));
    default:
        return Verdict::Pass;
    }
}

void copyReplyData(LinkState &s, Copy take) {
    int count = 0;
    switch (take) {
    case Copy::None:
        return;
    case Copy::One:
        count = 1;
        break;
    case Copy::Two:
        count = 2;
        break;
    case Copy::Eight:
        count = 8;
        break;
    case Copy::AllData:
        // Leaves out the four bytes before the data and one after it: an expected length of 9
        // gives 4 bytes, and 20 gives 15, cut to 8 below. At 5 or less the loop copies nothing.
        count = s.ExpectedReplyLength.load() - 5;
        break;
    }
    if (count > ReplyDataSize)
        count = ReplyDataSize; // the data area holds eight bytes
    // Positions beyond count keep what an earlier reply left there; Copy::One renews only the
    // first.
    for (int i = 0; i < count; ++i)
        s.ReplyData.Set(i, s.Receive.Get(4 + i));
}

// Received bytes go to the log only while an exchange is in flight.
void logByteIfBusy(const LinkState &s, uint8_t byte) {
    if (s.Busy.load())
        Log_Byte(byte);
}

void logFrameIfBusy(const LinkState &s) {
    if (!s.Busy.load())
        return;
    uint8_t frame[ReceiveCapacity];
    int count = s.ReceivePosition.load();
    for (int i = 0; i < count; ++i)
        frame[i] = s.Receive.Get(i);
    Log_Frame(frame, count);
}

// The frame is logged before the reset because logging reads the buffer up to ReceivePosition.
// Reply is set last: it wakes the worker, which lets the caller go on to a new exchange that
// writes these same fields.
void accept(LinkState &s, bool logFrame) {
    if (logFrame)
        logFrameIfBusy(s);
    s.ReceivePosition.store(0);
    s.Receive.Clear(ReceiveClearedBytes);
    Marks_Note(ExchangeMark::ReplyAccepted);
    platform::Event_Set(s.Reply);
}

void applyRule(LinkState &s, const ReplyRule &rule, uint8_t byte) {
    if (rule.Check == Test::LogOnly) {
        logByteIfBusy(s, byte);
        // Each byte lands in slot 0 again, so the buffer cannot fill however much arrives.
        s.ReceivePosition.store(0);
        return;
    }
    if (rule.Check == Test::LogAndAccept) {
        logByteIfBusy(s, byte);
        accept(s, false);
        return;
    }
    if (rule.Trigger == When::AtLength && s.ReceivePosition.load() != s.ExpectedReplyLength.load())
        return;
    Verdict verdict = judge(s, rule);
    if (verdict == Verdict::Pending)
        return;
    if (verdict == Verdict::Fail) {
        if (rule.Message)
            platform::Ui_MessageBox("Serlink", rule.Message, platform::MsgBox_IconError);
        // The bytes stay in the buffer. An EveryByte rule tries again on the next one; an AtLength
        // count moves past the expected length and cannot trigger again until the position is
        // reset.
        if (!rule.AcceptAnyway)
            return;
    }
    // Must come before accept, which clears the bytes copied here.
    copyReplyData(s, rule.Take);
    accept(s, true);
}

} // namespace

// Returns 0 for a stored byte and -1 for a dropped one.
int FeedReplyByte(uint8_t byte, int port) {
    LinkState &s = Link_State();
    if (port < 1 || port > 24)
        return -1;
    int position = s.ReceivePosition.load();
    // With StartWait at 1, a leading 0x55 is dropped; 0x0F is stored and sets StartWait to 0,
    // after which 0x55 is stored too.
    if (s.StartWait.load() == 1 && byte != 0x0F && position == 0)
        return -1;
    s.StartWait.store(0);
    if (position >= ReceiveCapacity)
        return -1; // never written past the buffer
    s.Receive.Set(position, byte);
    s.ReceivePosition.store(position + 1);
    // The byte is counted before the rule looks. For command 12 with an expected length of 2, 0x0F
    // makes the count 1 and nothing happens; 0x80 makes it 2, DoneAnswer matches and the reply is
    // accepted.
    applyRule(s, Rules[s.CurrentCommand.load()], byte);
    return 0;
}

} // namespace serlink
