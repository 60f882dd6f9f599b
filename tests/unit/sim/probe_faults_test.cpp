/*
 * Injects reply faults into a probe and compares what it sends with the clean reply to one fixed
 * status request. Rates of 1.0 make a fault certain, so single faults can be checked on every
 * exchange; mixed rates are checked only by comparing whole runs under given seeds. The last tests
 * cover options that alter the content of particular replies.
 */
#include "probe_fixture.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

namespace {

const Bytes kReadStatus = {0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};
// The reply repeats the request with bit 7 of the second byte set (41h becomes C1h) and carries
// the status in the fifth byte.
const Bytes kCleanReply = {0x0F, 0xC1, 0x20, 0x01, 0x02, 0xFF};

probe::Probe makeProbe(const probe::FaultSettings &faults) {
    return probe::Probe({.start = probe::RunState::Reset, .faults = faults});
}

// Whether `shorter` is `full` with exactly one byte left out.
bool missesOneByte(const Bytes &full, const Bytes &shorter) {
    // Adding to the shorter size avoids the wrap that full.size() - 1 would have on an empty
    // vector.
    if (shorter.size() + 1 != full.size())
        return false;
    for (std::size_t skip = 0; skip < full.size(); ++skip) {
        Bytes candidate = full;
        candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(skip));
        if (candidate == shorter)
            return true;
    }
    return false;
}

// Any position may be the one left out; the test fixes only that exactly one byte is gone.
TEST(SimProbeFaults, DropTakesOneByteOutOfEveryReply) {
    probe::Probe probe = makeProbe({.dropRate = 1.0});
    for (int i = 0; i < 20; ++i) {
        probe.feed(kReadStatus);
        EXPECT_TRUE(missesOneByte(kCleanReply, probe.takeOutput()));
    }
}

TEST(SimProbeFaults, CorruptChangesExactlyOneByteOfEveryReply) {
    probe::Probe probe = makeProbe({.corruptRate = 1.0});
    for (int i = 0; i < 20; ++i) {
        probe.feed(kReadStatus);
        const Bytes reply = probe.takeOutput();
        ASSERT_EQ(reply.size(), kCleanReply.size());
        // Used as a mismatch counter: it adds 1 for each position where the two differ. The size
        // assertion has to come first, because the second range is read for as many bytes as the
        // first one has.
        EXPECT_EQ(std::inner_product(reply.begin(), reply.end(), kCleanReply.begin(), 0,
                                     std::plus<>(), std::not_equal_to<>()),
                  1);
    }
}

TEST(SimProbeFaults, DelayHoldsTheReplyBackIntact) {
    probe::Probe probe = makeProbe({.delayRate = 1.0, .delayMs = 750});
    probe.feed(kReadStatus);
    // takeReplies keeps the delay beside the bytes, so the test can check 750 ms without waiting
    // for it.
    const std::vector<probe::Reply> replies = probe.takeReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, kCleanReply);
    EXPECT_EQ(replies[0].delayMs, 750u);
}

TEST(SimProbeFaults, SilentAfterNFramesForGood) {
    probe::Probe probe = makeProbe({.silentAfter = 2});
    for (int i = 0; i < 2; ++i) {
        probe.feed(kReadStatus);
        EXPECT_EQ(probe.takeOutput(), kCleanReply);
    }
    for (int i = 0; i < 5; ++i) {
        probe.feed(kReadStatus);
        EXPECT_EQ(probe.takeOutput(), Bytes{});
    }
    EXPECT_EQ(probe.state(), probe::RunState::Reset) << "frames are still carried out";
}

// The wire of a run of exchanges under mixed faults.
std::vector<probe::Reply> faultedRun(uint32_t seed) {
    probe::Probe probe =
        makeProbe({.seed = seed, .dropRate = 0.3, .corruptRate = 0.3, .delayRate = 0.3});
    // Replies pile up in the probe over all 50 requests and are taken once at the end.
    for (int i = 0; i < 50; ++i)
        probe.feed(kReadStatus);
    return probe.takeReplies();
}

bool sameWire(const std::vector<probe::Reply> &a, const std::vector<probe::Reply> &b) {
    // Passing both end iterators makes runs of different length unequal instead of reading past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.bytes == y.bytes && x.delayMs == y.delayMs;
    });
}

TEST(SimProbeFaults, TheSeedMakesFaultsReproducible) {
    EXPECT_TRUE(sameWire(faultedRun(7), faultedRun(7)));
    EXPECT_FALSE(sameWire(faultedRun(7), faultedRun(8)));
}

TEST(SimProbeFaults, OtherChipClearsBit7OfTheChipStatus) {
    probe::Probe probe({.start = probe::RunState::Reset, .otherChip = true});
    probe.feed(Bytes{0x0F, 0x09, 0x00, 0x01, 0x00, 0xFF});
    EXPECT_EQ(probe.takeOutput(), (Bytes{0x0F, 0x89, 0x00, 0x01, 0x00, 0xFF}));
}

TEST(SimProbeFaults, BreakpointReadBackIsMisreported) {
    probe::Probe probe({.start = probe::RunState::Reset, .misreportBreakpoints = true});
    probe.feed(Bytes{0x0F, 0x42, 0x01, 0x02, 0x08, 0x00, 0xFF});
    probe.feed(Bytes{0x0F, 0x43, 0x01, 0x02, 0x00, 0xFF});
    const Bytes replies = probe.takeOutput();
    ASSERT_EQ(replies.size(), 6u + 7u);
    // The write reply takes bytes 0 to 5 and the read reply 6 to 12. The address sits 4 bytes into
    // the latter, hence offsets 10 and 11.
    EXPECT_NE(Bytes(replies.begin() + 10, replies.begin() + 12), (Bytes{0x08, 0x00}));
    EXPECT_EQ(probe.registers().slotAddress(0), 0x0800) << "the slot itself holds the address";
}

} // namespace
