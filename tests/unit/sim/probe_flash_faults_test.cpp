/*
 * Checks that a simulated probe misbehaves exactly as its fault settings ask and no further. The
 * probe tests fill in a FaultSettings, build a Probe held in reset with it, feed raw request
 * frames, and then look at the reply bytes or at the flash itself. Looking at both sides tells a
 * fault in the answer from a fault in the stored data. The last test needs no probe: it checks
 * that command-line text turns into the same settings.
 */
#include "probe_fixture.h"

#include "qbsim/options.h"

#include <string>

namespace {

struct MutedOperation {
    // Becomes the suffix of the generated test's name, so googletest needs it to be unique within
    // the table and free of spaces and punctuation.
    const char *Name;
    probe::FlashOperation Operation;
    Bytes Request;
};

class SimFlashMute : public testing::TestWithParam<MutedOperation> {};

// The chip stays in reset from the start, so that every flash request is carried out.
TEST_P(SimFlashMute, IgnoresTheOperationFromItsNthRequestOn) {
    probe::FaultSettings faults;
    // The entry is the 1-based number of the first request to ignore: with 3, requests 1 and 2 are
    // answered and 3 and 4 are not. Zero leaves an operation alone.
    faults.muteFrom[static_cast<std::size_t>(GetParam().Operation)] = 3;
    probe::Probe probe({.start = probe::RunState::Reset, .faults = faults});
    const Bytes otherRequest = {0x0F, 0x09, 0x00, 0x01, 0x00, 0xFF}; // chip status
    // The fourth round shows that the silence lasts, rather than skipping one request.
    for (int occurrence = 1; occurrence <= 4; ++occurrence) {
        probe.feed(GetParam().Request);
        EXPECT_EQ(probe.takeOutput().empty(), occurrence >= 3) << "request " << occurrence;
        probe.feed(otherRequest);
        EXPECT_FALSE(probe.takeOutput().empty()) << "other operations stay answered";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimFlashMute,
    testing::Values(
        MutedOperation{"Stop", probe::FlashOperation::Stop, {0x0F, 0x40, 0x20, 0x01, 0x02, 0xFF}},
        MutedOperation{"Erase", probe::FlashOperation::Erase, {0x0F, 0x12, 0x00, 0x01, 0x00, 0xFF}},
        MutedOperation{"Page", probe::FlashOperation::Page, {0x0F, 0x08, 0x01, 0x01, 0x00, 0xFF}},
        MutedOperation{"Write",
                       probe::FlashOperation::Write,
                       {0x0F, 0x22, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}},
        MutedOperation{"Done", probe::FlashOperation::Done, {0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF}},
        MutedOperation{"Read", probe::FlashOperation::Read, {0x0F, 0x33, 0x00, 0x08, 0x00, 0xFF}}),
    [](const testing::TestParamInfo<MutedOperation> &info) { return info.param.Name; });

TEST(SimFlashFaults, AnIgnoredWriteProgramsNothing) {
    probe::FaultSettings faults;
    faults.muteFrom[static_cast<std::size_t>(probe::FlashOperation::Write)] = 1;
    probe::Probe probe({.start = probe::RunState::Reset, .faults = faults});
    // The data is all zeros because programming would then clear every bit of the eight cells; a
    // cell still at 0xFF proves that nothing was written.
    probe.feed(Bytes{0x0F, 0x22, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
    EXPECT_EQ(probe.flash().read(0), 0xFF);
}

TEST(SimFlashFaults, TheDifferingByteReadsInvertedWhileTheFlashKeepsIt) {
    probe::FaultSettings faults;
    faults.flashDiffersAt = 0x0102;
    probe::Probe probe({.start = probe::RunState::Reset, .faults = faults});
    probe.feed(Bytes{0x0F, 0x08, 0x01, 0x01, 0x01, 0xFF}); // page 1
    probe.feed(Bytes{0x0F, 0x22, 0x00, 0x08, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0xFF});
    // Drops the replies to the page and write requests, so that the comparison below sees the
    // read's reply alone.
    probe.takeOutput();
    probe.feed(Bytes{0x0F, 0x33, 0x00, 0x08, 0x00, 0xFF});
    // Page 1 with low byte 0x00 starts at 0x0100, so address 0x0102 is the third data byte: 0x12
    // inverted is 0xED.
    EXPECT_EQ(probe.takeOutput(), (Bytes{0x0F, 0xB3, 0x00, 0x08, 0x10, 0x11, 0xED, 0x13, 0x14, 0x15,
                                         0x16, 0x17, 0xFF}));
    EXPECT_EQ(probe.flash().read(0x0102), 0x12);
}

TEST(SimFlashFaults, CommandLine) {
    // Numbers may be decimal or 0x-prefixed, so read:0x10 means from the sixteenth request on.
    const auto parsed =
        qbsim::parseCommandLine({"--mute", "page:2", "--mute", "read:0x10", "--flash-differs",
                                 "0x1FFF", "--flash-out", "flash.bin"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const probe::FaultSettings &f = parsed.options->probe.faults;
    EXPECT_EQ(f.muteFrom[static_cast<std::size_t>(probe::FlashOperation::Page)], 2u);
    EXPECT_EQ(f.muteFrom[static_cast<std::size_t>(probe::FlashOperation::Read)], 16u);
    EXPECT_EQ(f.muteFrom[static_cast<std::size_t>(probe::FlashOperation::Stop)], 0u);
    EXPECT_EQ(f.flashDiffersAt, 0x1FFF);
    EXPECT_EQ(parsed.options->flashOutFile, "flash.bin");
    // Refused are a count of zero, an operation that cannot be muted, a missing count, an address
    // above 16 bits, and a flash output file in batch mode.
    for (const std::vector<std::string_view> &refused :
         {std::vector<std::string_view>{"--mute", "page:0"},
          {"--mute", "reset:1"},
          {"--mute", "page"},
          {"--flash-differs", "0x10000"},
          {"--batch", "--hex", "a.hex", "--flash-out", "f.bin"}})
        EXPECT_FALSE(qbsim::parseCommandLine(refused).options) << refused[1];
}

} // namespace
