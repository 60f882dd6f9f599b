/*
 * Runs flash erase and flash download through AG_Init against a recording host, and compares the
 * probe exchanges, message boxes, progress steps and output lines with expected texts. The fixture
 * writes app.hex into a temporary folder and puts its base name into the target record; a download
 * reads that file, stores the image as app.bin beside it, then programs and verifies as the option
 * bits ask. Small helpers build the expected exchanges in the form in which the fake link records
 * them. An erase request affects the download after it: the chip is not stopped a second time, and
 * the lines go to the download output until the download ends. Failures are produced by scripting
 * a number of answered exchanges followed by refusals.
 */
#include "hex_records.h"
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_output.h"
#include "driver/host_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// SetUp installs all three options; a test that needs fewer overwrites them before its first
// request.
constexpr int32_t AllOptions = OPT_ERASE | OPT_PROGRAM | OPT_VERIFY;
constexpr unsigned StopIcon = platform::MsgBox_IconError;
constexpr unsigned ExclamationIcon = platform::MsgBox_IconWarning;

// Expected exchanges, written as the fake link records them: the command number, a colon, then the
// bytes in hex. CallsOf relies on the number standing in front of the colon.
const std::string ChipStatusCall = "52: 0F 09 00 01 00 FF /6 copy";
const std::string StopCall = "3: 0F 40 20 01 02 FF /6";
const std::string EraseCall = "9: 0F 12 00 01 00 FF /6";
const std::string DoneCall = "12: 0F 00 00 01 00 FF /6";
const std::string ReleaseCall = "49: 0F 08 02 01 01 FF /6 copy";

// Each byte gets a leading space, so the result can be appended straight to a fixed prefix: {0x0A,
// 0xFF} gives " 0A FF".
std::string hexBytes(const std::vector<uint8_t> &bytes) {
    std::string text;
    // Exactly large enough for a space, two hex digits and the terminating null.
    char digits[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, " %02X", byte);
        text += digits;
    }
    return text;
}

std::string pageCall(uint8_t page) { return "4: 0F 08 01 01" + hexBytes({page}) + " FF /6"; }
// Carries only the low address byte; the high byte comes from the page call sent before it. The
// length 08 is fixed, so callers pass exactly eight bytes and pad a short chunk themselves.
std::string writeCall(uint8_t low, const std::vector<uint8_t> &bytes) {
    return "5: 0F 22" + hexBytes({low}) + " 08" + hexBytes(bytes) + " FF /6";
}
std::string readCall(uint8_t low) { return "1: 0F 33" + hexBytes({low}) + " 08 00 FF /13 copy"; }

// The values wrap at 256: with first at 1, element 254 is 0xFF and element 255 is 0x00, so long
// images repeat the pattern on each page.
std::vector<uint8_t> counting(size_t count, uint8_t first = 1) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(first + i);
    return data;
}

// The exchanges of a pass that programs (or reads) the image from address 0.
std::vector<std::string> programCalls(const std::vector<uint8_t> &image) {
    std::vector<std::string> calls;
    for (size_t address = 0; address < image.size(); address += 8) {
        // A page call is due only where the high address byte changes. Address 0x108 lies in page
        // 1, whose call was already made at 0x100.
        if (address % 256 == 0)
            calls.push_back(pageCall(static_cast<uint8_t>(address >> 8)));
        // Starts out as erased bytes, so a last chunk that is not full is padded with 0xFF: 13
        // bytes give one full chunk, then five bytes and three times 0xFF.
        std::vector<uint8_t> chunk(8, 0xFF);
        for (size_t i = 0; i < 8 && address + i < image.size(); ++i)
            chunk[i] = image[address + i];
        calls.push_back(writeCall(static_cast<uint8_t>(address), chunk));
        // Each write is followed by its own completion exchange before the next chunk may go out.
        calls.push_back(DoneCall);
    }
    return calls;
}

// Reading needs no completion exchange, so a pass is only page calls and reads. A size of 0x108
// gives two page calls and 33 reads; the first page is named again even if programming has just
// used it.
std::vector<std::string> verifyCalls(size_t size) {
    std::vector<std::string> calls;
    for (size_t address = 0; address < size; address += 8) {
        if (address % 256 == 0)
            calls.push_back(pageCall(static_cast<uint8_t>(address >> 8)));
        calls.push_back(readCall(static_cast<uint8_t>(address)));
    }
    return calls;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A host with a target whose build wrote app.hex into a folder of the test's own.
class FlashTest : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("flash-unit-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        base_ = (folder_ / "app").string();
        // The record gets the path without an extension; app.hex and app.bin are both found from
        // this base name.
        std::strcpy(reinterpret_cast<char *>(host.TargetRecord) + TargetRecord_ImageBaseName,
                    base_.c_str());
        Driver.TargetSettings.Options = AllOptions;
    }

    void TearDown() override {
        // With an error code remove_all does not throw on failure, so a folder that cannot be
        // deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void WriteHex(const std::string &text) {
        // Binary mode keeps the line ends exactly as given, which matters for the tests that count
        // bytes. The temporary stream is closed at the end of the statement, so the text is on
        // disk before a download starts.
        std::ofstream(base_ + ".hex", std::ios::binary) << text;
    }
    void WriteImage(const std::vector<uint8_t> &image) { WriteHex(hexFileOf(image, "\r\n")); }

    // A missing file also gives an empty vector; a test that must tell it from an empty file asks
    // BinExists as well.
    std::vector<uint8_t> Bin() const {
        std::ifstream file(base_ + ".bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    bool BinExists() const { return std::filesystem::exists(base_ + ".bin"); }

    std::vector<std::string> CallsOf(uint8_t command) const {
        // The colon is part of the prefix, so that command 1 does not also match the calls of
        // command 12.
        const std::string prefix = std::to_string(command) + ":";
        std::vector<std::string> calls;
        for (const std::string &call : host.Link.Calls)
            if (call.rfind(prefix, 0) == 0)
                calls.push_back(call);
        return calls;
    }

    // Both requests return 0 on success and 1 on failure. Tests that use both call Erase first, as
    // its state carries over into Download.
    uint32_t Erase() { return AG_Init(AgInit_FlashErase, nullptr); }
    uint32_t Download() { return AG_Init(AgInit_FlashDownload, nullptr); }

    RecordingHost host;
    std::filesystem::path folder_;
    std::string base_;
};

TEST_F(FlashTest, EraseStopsErasesWaitsAndSaysSo) {
    EXPECT_EQ(Erase(), 0u);
    EXPECT_THAT(host.Link.Calls, ElementsAre(ChipStatusCall, StopCall, EraseCall, DoneCall));
    EXPECT_THAT(host.Texts("download"), ElementsAre("Flash Erase Done.\n"));
    EXPECT_EQ(Driver.DownloadOutputFlag, 1); // on until the program request ends
}

TEST_F(FlashTest, EraseTurnedOffOnlyReadsTheChipStatus) {
    // Without the erase bit the request still succeeds, but neither stops the chip nor prints a
    // line.
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    EXPECT_EQ(Erase(), 0u);
    EXPECT_THAT(host.Link.Calls, ElementsAre(ChipStatusCall));
    EXPECT_THAT(host.Texts("download"), IsEmpty());
}

// AnsweredBefore selects the step that fails in the order chip status, stop, erase, completion.
// With 2, status and stop are answered and the erase command is the first one refused.
struct EraseFailure {
    const char *Name;
    int AnsweredBefore; // exchanges answered before the probe stops answering
    std::vector<std::string> Boxes;
};

class EraseFailures : public FlashTest, public testing::WithParamInterface<EraseFailure> {};

TEST_P(EraseFailures, ShowTheirBoxesAndTheErrorLine) {
    // Default answers let the first steps pass; the refusals queued behind them also meet any
    // repeated attempts of the failing step.
    host.Link.Script(std::vector<FakeAnswer>(static_cast<size_t>(GetParam().AnsweredBefore)));
    host.Link.Script(Refusals(20));
    EXPECT_EQ(Erase(), 1u);
    EXPECT_THAT(host.Boxes, ElementsAreArray(GetParam().Boxes));
    // Each also holds for an empty list, which the Erase row needs because it shows no box.
    EXPECT_THAT(host.BoxStyles, testing::Each(StopIcon));
    // The host's guard adds its own line about the silent probe.
    EXPECT_THAT(host.Texts("download"),
                ElementsAre("*** Error: Flash Erase failed.\n",
                            testing::StartsWith("*** Error: the probe on COM3 did not answer")));
}

// The lambda makes each row's Name part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EraseFailures,
    testing::Values(
        EraseFailure{"Stop",
                     1,
                     {"QB73K302|Wait Stop MCU timeout, pls check MCU and COM port status!",
                      "QB73K302|ReStart_Init Error, pls check MCU and COM port status!"}},
        EraseFailure{"Erase", 2, {}},
        EraseFailure{"Completion",
                     3,
                     {"QB73K302|Wait CMD Finish timeout, pls check MCU and COM port status!"}}),
    [](const testing::TestParamInfo<EraseFailure> &info) { return info.param.Name; });

TEST_F(FlashTest, ThirteenBytesAreOneChunkAndAPaddedPartialOne) {
    Driver.TargetSettings.Options = OPT_PROGRAM;
    const std::vector<uint8_t> image = counting(13);
    WriteImage(image);

    EXPECT_EQ(Download(), 0u);

    EXPECT_THAT(host.Link.Calls,
                ElementsAre(StopCall, pageCall(0), writeCall(0, counting(8)), DoneCall,
                            writeCall(8, {9, 10, 11, 12, 13, 0xFF, 0xFF, 0xFF}), DoneCall,
                            ReleaseCall));
    EXPECT_THAT(host.Texts("output"), ElementsAre("Flash Write Done: 13 bytes programmed.\n"));
    // Progress counts image bytes and rounds down: 8 of 13 bytes is 61 percent. The second chunk
    // ends at 100 although the padding takes it to 16 bytes.
    EXPECT_THAT(host.Texts("progress"),
                ElementsAre("1 0 0-100 Loading...", "1 0 0-100 Programing...",
                            "3 61 0-100 Programing...", "3 100 0-100 Programing...",
                            "2 100 0-100 Programing...", "2 100 0-100 Programing..."));
    // The padding exists only on the wire; the stored image keeps its 13 bytes.
    EXPECT_EQ(Bin(), image);
    EXPECT_THAT(host.Boxes, IsEmpty());
}

TEST_F(FlashTest, AWholeDownloadSpeaksAsDownloadOutputUntilItsEnd) {
    const std::vector<uint8_t> image(8, 0x00); // the fake flash reads back zeros
    WriteImage(image);

    EXPECT_EQ(Erase(), 0u);
    // Dropping the erase exchanges shows that the download starts with the page call: the erase
    // has already stopped the chip, so no second stop is sent.
    host.Link.Calls.clear();
    EXPECT_EQ(Download(), 0u);

    EXPECT_THAT(host.Link.Calls, ElementsAre(pageCall(0), writeCall(0, image), DoneCall,
                                             pageCall(0), readCall(0), ReleaseCall));
    EXPECT_THAT(host.Texts("download"),
                ElementsAre("Flash Erase Done.\n", "Flash Write Done: 8 bytes programmed.\n",
                            "Flash Verify Done: 8 bytes verified.\n"));
    EXPECT_EQ(Driver.DownloadOutputFlag, 0);
    // With the flag cleared at the end of the download, a later print goes to the ordinary output
    // again.
    Host_Print("after\n");
    EXPECT_THAT(host.Texts("output"), ElementsAre("after\n"));
}

TEST_F(FlashTest, PagesAreSentWhenTheyChangeAndAgainAtTheStartOfVerification) {
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    // 0x108 bytes fill page 0 and put one chunk on page 1. They are zeros because that is what the
    // fake flash reads back, so verification passes.
    const std::vector<uint8_t> image(0x108, 0x00);
    WriteImage(image);

    EXPECT_EQ(Download(), 0u);

    EXPECT_THAT(CallsOf(4), ElementsAre(pageCall(0), pageCall(1), pageCall(0), pageCall(1)));
    EXPECT_THAT(host.Link.Calls,
                ElementsAreArray(joined(
                    {{StopCall}, programCalls(image), verifyCalls(image.size()), {ReleaseCall}})));
}

TEST_F(FlashTest, AGapIsProgrammedAndStoredAsErased) {
    Driver.TargetSettings.Options = OPT_PROGRAM;
    WriteHex(dataRecord(0, counting(8)) + "\r\n" + dataRecord(0x10, {0x22}) + "\r\n" + EndRecord +
             "\r\n");

    EXPECT_EQ(Download(), 0u);

    std::vector<uint8_t> expected = counting(8);
    // The gap from 8 to 0x0F is filled with 0xFF and the single byte follows at 0x10, which makes
    // an image of 17 bytes. The gap is also sent as a write of its own and not skipped.
    expected.resize(0x10, 0xFF);
    expected.push_back(0x22);
    EXPECT_EQ(Bin(), expected);
    EXPECT_THAT(CallsOf(5),
                ElementsAre(writeCall(0, counting(8)), writeCall(8, std::vector<uint8_t>(8, 0xFF)),
                            writeCall(0x10, {0x22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
}

TEST_F(FlashTest, WithEveryOptionOffTheFileIsStillLoadedAndTheChipStoppedAndReleased) {
    Driver.TargetSettings.Options = 0;
    WriteImage(counting(8));
    // Longer than the eight-byte image, so the comparison below fails if old content is left
    // behind in the file.
    std::ofstream(base_ + ".bin", std::ios::binary) << "stale content";

    EXPECT_EQ(Erase(), 0u);
    EXPECT_EQ(Download(), 0u);

    // The chip status comes from the erase request, the stop and the release from the download.
    EXPECT_THAT(host.Link.Calls, ElementsAre(ChipStatusCall, StopCall, ReleaseCall));
    EXPECT_EQ(Bin(), counting(8));
    EXPECT_THAT(host.Texts("download"), IsEmpty());
}

TEST_F(FlashTest, VerificationAloneRefusesAnImageBeyondTheFlash) {
    Driver.TargetSettings.Options = OPT_VERIFY;
    // One byte more than the 8192 the flash holds. The refusal comes before any page or read
    // exchange, but after the stop, and the chip is still released.
    WriteImage(std::vector<uint8_t>(8193, 0x00));

    EXPECT_EQ(Download(), 1u);

    EXPECT_THAT(host.Link.Calls, ElementsAre(StopCall, ReleaseCall));
    EXPECT_THAT(host.Boxes, ElementsAre("QB73K302|Code size exceed the max. size of flash!!!"));
}

TEST_F(FlashTest, AnImageOfExactlyTheFlashSizeIsProgrammed) {
    Driver.TargetSettings.Options = OPT_PROGRAM;
    // 8192 bytes are 1024 chunks on 32 pages, the largest image that is accepted.
    const std::vector<uint8_t> image = counting(8192);
    WriteImage(image);

    EXPECT_EQ(Download(), 0u);

    EXPECT_THAT(host.Link.Calls,
                ElementsAreArray(joined({{StopCall}, programCalls(image), {ReleaseCall}})));
    EXPECT_THAT(host.Boxes, IsEmpty());
}

TEST_F(FlashTest, AnImageOneByteOverTheFlashIsRefusedAndNotVerified) {
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    WriteImage(std::vector<uint8_t>(8193, 0x00));

    EXPECT_EQ(Download(), 1u);

    EXPECT_THAT(host.Link.Calls, ElementsAre(StopCall, ReleaseCall));
    // A single box shows that verification did not follow; alone it would refuse the same image
    // with the same text.
    EXPECT_THAT(host.Boxes, ElementsAre("QB73K302|Code size exceed the max. size of flash!!!"));
    EXPECT_THAT(host.BoxStyles, ElementsAre(ExclamationIcon));
}

TEST_F(FlashTest, OnlyAnEndRecordProgramsAndVerifiesNothing) {
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    WriteHex(EndRecord + "\r\n");

    EXPECT_EQ(Download(), 0u);

    EXPECT_THAT(host.Link.Calls, ElementsAre(StopCall, ReleaseCall));
    EXPECT_THAT(host.Texts("output"), ElementsAre("Flash Write Done: 0 bytes programmed.\n",
                                                  "Flash Verify Done: 0 bytes verified.\n"));
    // Needed beside the next check, because Bin gives an empty result for a missing file too.
    EXPECT_TRUE(BinExists());
    EXPECT_THAT(Bin(), IsEmpty());
}

TEST_F(FlashTest, ServesOneHostMessageEvery512Chunks) {
    Driver.TargetSettings.Options = OPT_PROGRAM;
    // 8192 bytes make 1024 chunks, and the hook below posts one message for each of them.
    WriteImage(std::vector<uint8_t>(8192, 0x00));
    // The host keeps posting to its window while the driver programs.
    host.Link.OnExchange = [&](uint8_t command) {
        if (command == 5)
            platform::Ui_PostMessage(host.Window, TestHostMessage, 77, 0);
    };

    EXPECT_EQ(Download(), 0u);

    // Nothing pumps the queue here, so only messages handled inside Download are counted; the
    // others are still waiting.
    EXPECT_THAT(host.Texts("posted 77"), testing::SizeIs(2)); // after chunks 0 and 512
}

TEST_F(FlashTest, ADifferenceBeyondTheImageInTheLastChunkIsNoMismatch) {
    Driver.TargetSettings.Options = OPT_VERIFY;
    // Each read returns these eight bytes. The image is the same eight plus five zeros, so its
    // second chunk matches in the first five places, and the three 0x77 after byte 13 must be left
    // out of the comparison.
    const std::vector<uint8_t> flash = {0, 0, 0, 0, 0, 0x77, 0x77, 0x77};
    host.Link.DataFor[1] = flash;
    std::vector<uint8_t> image = flash;
    image.insert(image.end(), 5, 0x00);
    WriteImage(image);

    EXPECT_EQ(Download(), 0u);
    EXPECT_THAT(host.Boxes, IsEmpty());
}

TEST_F(FlashTest, AMismatchAfterProgrammingLeavesTheFallbackProgramInTheFlash) {
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    WriteImage(counting(16)); // the fake flash reads back zeros

    EXPECT_EQ(Download(), 1u);

    // The first read already differs, so no second one follows. The driver then stops and erases
    // the chip, although the erase option is off, names page 0 again and writes three chunks
    // before the release. The result stays 1.
    EXPECT_THAT(host.Link.Calls,
                ElementsAreArray(joined(
                    {{StopCall},
                     programCalls(counting(16)),
                     {pageCall(0), readCall(0), StopCall, EraseCall, DoneCall, pageCall(0),
                      writeCall(0, {0x02, 0x00, 0x03, 0x75, 0x81, 0xD8, 0x75, 0xD0}), DoneCall,
                      writeCall(8, {0x00, 0x78, 0x05, 0x74, 0xA0, 0xF2, 0x74, 0x80}), DoneCall,
                      writeCall(16, {0x90, 0x00, 0x73, 0xF0, 0x80, 0xFE, 0xFF, 0xFF}), DoneCall,
                      ReleaseCall}})));
    EXPECT_THAT(host.Boxes, ElementsAre("QB73K302|Verified Failure !!!"));
    EXPECT_THAT(host.BoxStyles, ElementsAre(StopIcon));
}

TEST_F(FlashTest, AMismatchFoundByVerificationAloneLeavesTheChipAsItWas) {
    Driver.TargetSettings.Options = OPT_VERIFY;
    WriteImage(counting(16));

    EXPECT_EQ(Download(), 1u);

    // The image has two chunks, but verification ends at the first one that differs. As nothing
    // was programmed in this request, no erase and no fallback write follow.
    EXPECT_THAT(host.Link.Calls, ElementsAre(StopCall, pageCall(0), readCall(0), ReleaseCall));
    EXPECT_THAT(host.Boxes, ElementsAre("QB73K302|Verified Failure !!!"));
    EXPECT_THAT(host.Texts("output"), IsEmpty());
}

// AnsweredBefore is the number of steps that succeed before the refusals begin. Result is 0 only
// for the refused stop, which shows its box but does not end the download.
struct TransferFailure {
    const char *Name;
    int AnsweredBefore;
    const char *Box;
    uint32_t Result;
};

class TransferFailures : public FlashTest, public testing::WithParamInterface<TransferFailure> {};

// Program and verify 8 bytes without an erase request: stop, page, write, completion, page,
// read, release.
TEST_P(TransferFailures, ShowTheirBoxAndEndWithTheClosingSteps) {
    Driver.TargetSettings.Options = OPT_PROGRAM | OPT_VERIFY;
    WriteImage(std::vector<uint8_t>(8, 0x00));
    host.Link.Script(std::vector<FakeAnswer>(static_cast<size_t>(GetParam().AnsweredBefore)));
    host.Link.Script(Refusals(20));

    EXPECT_EQ(Download(), GetParam().Result);

    EXPECT_THAT(host.Boxes, ElementsAre(std::string("QB73K302|") + GetParam().Box));
    EXPECT_THAT(host.BoxStyles, ElementsAre(StopIcon));
    // The release is sent last whether the transfer failed or not, and the progress display is
    // closed as well.
    EXPECT_EQ(host.Link.Calls.back(), ReleaseCall);
    EXPECT_THAT(host.Texts("progress").back(), testing::StartsWith("2 ")); // closed
    EXPECT_EQ(Driver.DownloadOutputFlag, 0);
    // Rows 1 to 3 fail at the page, the write or the completion. Row 0 is left out because that
    // download goes on to verify, and rows 4 and 5 fail during verification itself.
    const bool programmingFailed = GetParam().AnsweredBefore >= 1 && GetParam().AnsweredBefore < 4;
    if (programmingFailed) {
        EXPECT_THAT(CallsOf(1), IsEmpty()) << "verification follows a failed programming";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferFailures,
    testing::Values(
        TransferFailure{"StopGoesOn", 0,
                        "Wait Stop MCU timeout, pls check MCU and COM port status!", 0},
        TransferFailure{"ProgrammingPage", 1,
                        "Wait Trans Hi Byte timeout, pls check MCU and COM port status!", 1},
        TransferFailure{"Write", 2, "Wait Trans 8 Byte timeout, pls check MCU and COM port status!",
                        1},
        TransferFailure{"Completion", 3,
                        "Wait CMD Finish timeout, pls check MCU and COM port status!", 1},
        TransferFailure{"VerificationPage", 4,
                        "Wait Trans Hi Byte timeout, pls check MCU and COM port status!", 1},
        TransferFailure{"Read", 5, "Wait read 8 Byte timeout, pls check MCU and COM port status!",
                        1}),
    [](const testing::TestParamInfo<TransferFailure> &info) { return info.param.Name; });

struct LoadFailure {
    const char *Name;
    // Prepares the files or the driver state just before the download. It takes the base fixture
    // because LoadFailures is declared only after this struct, which is its parameter type.
    std::function<void(FlashTest &)> Arrange;
    const char *Box;
    const char *Line; // part of the error line
    bool EmptyBin;    // the refused text leaves an empty image file
};

// The using declarations make these protected members public, so that writeText and the lambdas in
// the table can reach them.
class LoadFailures : public FlashTest, public testing::WithParamInterface<LoadFailure> {
  public:
    using FlashTest::base_;
    using FlashTest::WriteHex;
};

TEST_P(LoadFailures, RefuseTheDownloadWithAClearMessage) {
    // Written before Arrange runs, so that a row can replace it and the check for an empty file
    // cannot pass on a file that was never touched.
    std::ofstream(base_ + ".bin", std::ios::binary) << "stale content";
    GetParam().Arrange(*this);

    EXPECT_EQ(Download(), 1u);

    EXPECT_THAT(host.Link.Calls, ElementsAre(ReleaseCall)); // not even a stop
    // Stops the test here if there is no box, since the next line reads the first element.
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_THAT(host.Boxes[0], HasSubstr(GetParam().Box));
    EXPECT_THAT(host.BoxStyles, ElementsAre(StopIcon));
    const auto lines = host.Texts("output");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("*** Error: "));
    EXPECT_THAT(lines[0], HasSubstr(GetParam().Line));
    EXPECT_EQ(host.Texts("progress").back(), "2 0 0-100 Loading...");
    if (GetParam().EmptyBin) {
        EXPECT_THAT(Bin(), IsEmpty());
    }
}

void writeText(FlashTest &test, const std::string &text) {
    // The downcast holds because Arrange is called only from the LoadFailures test, with that test
    // itself.
    static_cast<LoadFailures &>(test).WriteHex(text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailures,
    testing::Values(
        LoadFailure{
            "FirstCharacterNotAColon", [](FlashTest &t) { writeText(t, "X" + EndRecord + "\r\n"); },
            "QB73K302|HEX Format Error !!", "app.hex line 1: the line does not start", true},
        LoadFailure{"ChecksumOnTheThirdLine",
                    [](FlashTest &t) {
                        writeText(t, dataRecord(0, {1}) + "\n\n:0100010001FF\n" + EndRecord);
                    },
                    "QB73K302|HEX Format Error !!", "app.hex line 3: the record's checksum", true},
        LoadFailure{"UnknownRecordType",
                    [](FlashTest &t) { writeText(t, hexRecord(0x07, 0, {1}) + "\n"); },
                    "QB73K302|HEX Format Error !!", "line 1: unknown record type", true},
        LoadFailure{"DataBeyondTheImageBuffer",
                    [](FlashTest &t) { writeText(t, dataRecord(0x5000, {1}) + "\n"); },
                    "data beyond the 20480 bytes", "line 1: data beyond", true},
        LoadFailure{"LongerThanTheTextBuffer",
                    [](FlashTest &t) {
                        // The end record and the line feeds together make 102401 bytes, one more
                        // than the text buffer takes.
                        writeText(t, EndRecord + std::string(102400 - EndRecord.size() + 1, '\n'));
                    },
                    "is longer than the 102400 bytes", "app.hex is longer", true},
        LoadFailure{"NoHexFile", [](FlashTest &) {}, "Cannot open the HEX file",
                    "Cannot open the HEX file", false},
        LoadFailure{"ImageFileCannotBeCreated",
                    [](FlashTest &t) {
                        writeText(t, EndRecord);
                        // The stale file has to go first, as a directory cannot be created under a
                        // name in use. The directory then keeps the image file from being created.
                        std::filesystem::remove(static_cast<LoadFailures &>(t).base_ + ".bin");
                        std::filesystem::create_directory(static_cast<LoadFailures &>(t).base_ +
                                                          ".bin");
                    },
                    "Cannot create the image file", "Cannot create the image file", false},
        LoadFailure{"NoTargetRecordYet",
                    [](FlashTest &t) {
                        writeText(t, EndRecord);
                        // The HEX file is in place, so the refusal is due to the missing target
                        // record alone.
                        Driver.TargetRecord = nullptr;
                    },
                    "has not named its target", "has not named its target", false}),
    [](const testing::TestParamInfo<LoadFailure> &info) { return info.param.Name; });

TEST_F(FlashTest, AFileFillingTheTextBufferExactlyIsRead) {
    Driver.TargetSettings.Options = OPT_PROGRAM;
    const std::string records = dataRecord(0, counting(8)) + "\n" + EndRecord;
    // Pads the text to exactly 102400 bytes; the line feeds after the end record add nothing to
    // the image.
    WriteHex(records + std::string(102400 - records.size(), '\n'));
    EXPECT_EQ(Download(), 0u);
    EXPECT_EQ(Bin(), counting(8));
}

} // namespace
