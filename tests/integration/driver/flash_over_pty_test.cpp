// Flash downloads as the IDE asks for them, through the real link library over a
// pseudo-terminal to the simulated probe, which then runs what was programmed.
#include "child_process.h"
#include "hex_records.h"
#include "sdcc_build.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_records.h"
#include "driver/ice/ice.h"
#include "driver/ice/link_binding.h"
#include "platform/sys.h"
#include "platform/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// SetUp() gives this number to the driver and recordOutput() filters on it, so both sides must use
// the same one.
constexpr uint32_t HostMessageNumber = platform::Ui_FirstHostMessage + 3;
constexpr int AllOptions = 0x700;
const std::string ProgramOutput = "table sum=b67bd7e4\n";

std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// driver reads it.
void writeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string textOf(const std::vector<uint8_t> &bytes) { return {bytes.begin(), bytes.end()}; }

// Expects text without CR: an existing CR LF would become CR CR LF, which is why the test first
// asserts that SDCC wrote none.
std::string withCrLf(const std::string &text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

// The message sink takes no context argument, so recordBox() reaches the running fixture's list
// through this pointer, which SetUp() sets.
std::vector<std::string> *boxes = nullptr;

// An entry reads caption|text|style, such as "QB73K302|Verified Failure !!!|16". It answers OK at
// once, so no user is needed.
int recordBox(const char *caption, const char *text, unsigned style) {
    boxes->push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return platform::MsgBox_AnswerOk;
}

// The text arrives as a pointer in an integer and is copied during the call. Kind 6 is recorded as
// download and 12 as output; other kinds and messages are passed over.
intptr_t recordOutput(void *context, uint32_t message, uintptr_t kind, intptr_t text) {
    if (message == HostMessageNumber && (kind == 6 || kind == 12))
        static_cast<std::vector<std::string> *>(context)->push_back(
            (kind == 6 ? "download: " : "output: ") + std::string(reinterpret_cast<char *>(text)));
    return 0;
}

void onCallback(uint32_t, void *) {}

// 99 marks a request that was never made. Download() stops at the first failure, so a failed erase
// reads {0, 1, 99}.
struct Answers {
    uint32_t Connect = 99, Erase = 99, Download = 99;
};

// One qbsim per test, a host bound to the driver, and a folder that holds the build's files
// and the link's log.
class FlashOverPty : public testing::Test {
  protected:
    // The driver's state lives in globals that outlast a test, so Driver and LinkOpen are reset
    // before the first AG_Init call. The window has to exist before its handle is passed on;
    // lines_ goes with it as the context of recordOutput().
    void SetUp() override {
        folder_ = std::filesystem::path(scratch_.path());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        boxes = &boxes_;
        platform::Ui_SetMessageSink(recordBox);
        Driver = DriverState{};
        LinkOpen = 0;
        window_ = platform::Ui_CreateHostWindow(recordOutput, &lines_);
        AG_Init(AgInit_HostWindow, window_);
        AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{HostMessageNumber}));
        AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(onCallback));
    }

    // With no probe left to answer, or no link command bound, the retry is skipped; otherwise it
    // sleeps up to 500 times 10 ms, about 5 s. The session ends before the window goes, so
    // messages still queued can be pumped out while lines_ and the window exist.
    void TearDown() override {
        // A request the probe left unanswered keeps the link busy for a while after the
        // driver gave up on it; the next test must not meet that.
        if (Link_Entry().Uart_ICE_Command != nullptr && probe_ && !probeEnded_)
            for (int attempt = 0; attempt < 500 && !ICE_ReadChipStatus(); ++attempt)
                platform::Sleep_Ms(10);
        AG_Init(AgInit_EndSession, nullptr);
        while (platform::Ui_PumpMessage(window_)) {
        }
        if (Link_Entry().Close_Port != nullptr)
            Link_Entry().Close_Port();
        platform::Ui_DestroyHostWindow(window_);
        platform::Ui_SetMessageSink(nullptr);
        Driver = DriverState{};
        std::filesystem::current_path(previous_);
    }

    // The first line qbsim prints is the path of its device; waiting for it shows that the
    // simulator is up. The environment variable passes the path on, which has to happen before
    // Download() connects.
    void Serve(std::vector<std::string> options) {
        options.insert(options.begin(), {QBSIM_PATH, "--flash-out", FlashFile()});
        probe_ = std::make_unique<ChildProcess>(options);
        probeEnded_ = false;
        const auto device = probe_->readLine(10s);
        ASSERT_TRUE(device) << "qbsim did not start: " << probe_->errorText(1s);
        setenv("SERLINK_COM3", device->c_str(), 1);
    }

    // Names the build's files BASE.hex and BASE.bin and sets the download options.
    void Target(const std::string &base, int options) {
        // For AllOptions the text is "-S3 -B115200 -O1792", the number being in decimal. Both
        // strings are in record_ before the driver is handed it.
        std::strcpy(reinterpret_cast<char *>(record_) + TargetRecord_OptionText,
                    ("-S3 -B115200 -O" + std::to_string(options)).c_str());
        std::strcpy(reinterpret_cast<char *>(record_) + TargetRecord_ImageBaseName, base.c_str());
        EnumUv351(record_, EnumUv351_TargetRecord);
    }

    // Connect, erase and program request, as the IDE makes them; the program request only
    // after an erase that worked.
    Answers Download() {
        Answers answers;
        answers.Connect = AG_Init(AgInit_Connect, nullptr);
        if (answers.Connect != 0)
            return answers;
        answers.Erase = AG_Init(AgInit_FlashErase, nullptr);
        if (answers.Erase == 0)
            answers.Download = AG_Init(AgInit_FlashDownload, nullptr);
        return answers;
    }

    // Ends qbsim and answers the flash it held.
    std::vector<uint8_t> FinalFlash() {
        // qbsim writes its flash file when serving ends, so the exit must be awaited before the
        // file is read. probeEnded_ keeps TearDown() from querying a probe that is gone.
        probeEnded_ = true;
        probe_->signal(SIGTERM);
        const auto status = probe_->wait(10s);
        EXPECT_EQ(status, 0) << probe_->errorText(1s);
        return readFile(FlashFile());
    }

    std::string Base(const std::string &name) const { return (folder_ / name).string(); }
    std::string FlashFile() const { return (folder_ / "flash.out").string(); }

    ScratchDir scratch_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::unique_ptr<ChildProcess> probe_;
    bool probeEnded_ = false;
    platform::WindowHandle window_ = nullptr;
    uint8_t record_[4096] = {};
    std::vector<std::string> lines_;
    std::vector<std::string> boxes_;
};

// Goes the whole way twice, with LF and then CR LF line ends, and expects the same flash both
// times. The .bin left by the download is the image to compare with, so no size has to be written
// down here.
TEST_F(FlashOverPty, AnSdccProgramIsErasedProgrammedVerifiedAndThenRuns) {
    const std::string hex = compileProgram("table_sum");
    ASSERT_FALSE(hex.empty());
    const std::string sdccText = textOf(readFile(hex));
    ASSERT_EQ(sdccText.find('\r'), std::string::npos) << "SDCC wrote CR LF line ends";
    writeFile(Base("lf") + ".hex", sdccText);
    Serve({});
    Target(Base("lf"), AllOptions);

    const Answers answers = Download();

    EXPECT_EQ(answers.Connect, 0u);
    EXPECT_EQ(answers.Erase, 0u);
    EXPECT_EQ(answers.Download, 0u);
    const std::vector<uint8_t> image = readFile(Base("lf") + ".bin");
    ASSERT_GT(image.size(), 0x100u) << "the program should cross a page";
    const std::string size = std::to_string(image.size());
    EXPECT_THAT(lines_, ElementsAre("download: Flash Erase Done.\n",
                                    "download: Flash Write Done: " + size + " bytes programmed.\n",
                                    "download: Flash Verify Done: " + size + " bytes verified.\n"));
    EXPECT_THAT(boxes_, IsEmpty());
    // Released, the chip runs the program, which sums its table out loud.
    EXPECT_EQ(probe_->readUntil(ProgramOutput, 10s).find(ProgramOutput) != std::string::npos, true);
    const std::vector<uint8_t> flash = FinalFlash();
    ASSERT_EQ(flash.size(), 8192u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    // Past the image the flash must still be in its erased state, 0xFF.
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<long>(image.size()), flash.end(),
                            [](uint8_t b) { return b == 0xFF; }));

    // The same file with CR LF line ends gives the same image.
    writeFile(Base("crlf") + ".hex", withCrLf(sdccText));
    // SetUp() runs once a test, so this flag is cleared and the session ended by hand before the
    // second qbsim takes over.
    Driver.DownloadOutputFlag = 0;
    AG_Init(AgInit_EndSession, nullptr);
    Serve({});
    Target(Base("crlf"), AllOptions);
    const Answers again = Download();
    EXPECT_EQ(again.Download, 0u);
    EXPECT_EQ(readFile(Base("crlf") + ".bin"), image);
    EXPECT_NE(probe_->readUntil(ProgramOutput, 10s).find(ProgramOutput), std::string::npos);
    EXPECT_EQ(FinalFlash(), flash);
}

// The image fills all 8192 bytes, so no address is left out, and the fixed seed gives the same
// bytes on each run.
TEST_F(FlashOverPty, AFullFlashOfRandomBytesLandsIntact) {
    std::vector<uint8_t> image(8192);
    std::mt19937 random(7);
    for (uint8_t &byte : image)
        byte = static_cast<uint8_t>(random());
    writeFile(Base("full") + ".hex", hexFileOf(image, "\r\n"));
    Serve({"--start", "halted"});
    Target(Base("full"), AllOptions);

    const Answers answers = Download();

    EXPECT_EQ(answers.Download, 0u);
    EXPECT_THAT(boxes_, IsEmpty());
    EXPECT_EQ(FinalFlash(), image);
}

// The address given to --flash-differs, 0x21, lies inside the 64-byte image, so the verify has to
// meet it. The download answers 1, yet the chip is not left with the failed image: a fallback
// program takes its place and runs.
TEST_F(FlashOverPty, AVerifyMismatchLeavesTheFallbackProgramRunning) {
    writeFile(Base("app") + ".hex", hexFileOf(std::vector<uint8_t>(64, 0x00), "\r\n"));
    Serve({"--flash-differs", "0x21"});
    Target(Base("app"), AllOptions);

    const Answers answers = Download();

    EXPECT_EQ(answers.Download, 1u);
    EXPECT_THAT(boxes_, ElementsAre("QB73K302|Verified Failure !!!|16"));
    // The fallback program stores its two marks in external data.
    uint8_t at5 = 0, at73 = 0;
    // The program needs time to start, so both marks are polled for up to 200 rounds of 10 ms,
    // about 2 s.
    for (int attempt = 0; attempt < 200 && (at5 != 0xA0 || at73 != 0x80); ++attempt) {
        platform::Sleep_Ms(10);
        at5 = ICE_ReadXDATA(0x0005);
        at73 = ICE_ReadXDATA(0x0073);
    }
    EXPECT_EQ(at5, 0xA0);
    EXPECT_EQ(at73, 0x80);
    const std::vector<uint8_t> flash = FinalFlash();
    ASSERT_EQ(flash.size(), 8192u);
    const std::vector<uint8_t> fallback = {0x02, 0x00, 0x03, 0x75, 0x81, 0xD8, 0x75, 0xD0,
                                           0x00, 0x78, 0x05, 0x74, 0xA0, 0xF2, 0x74, 0x80,
                                           0x90, 0x00, 0x73, 0xF0, 0x80, 0xFE};
    EXPECT_TRUE(std::equal(fallback.begin(), fallback.end(), flash.begin()));
    // The rejected image held 0x00 up to offset 63; finding 0xFF from 22 on shows that it was
    // erased and not just overwritten at the start.
    EXPECT_TRUE(std::all_of(flash.begin() + 22, flash.end(), [](uint8_t b) { return b == 0xFF; }));
}

// Name ends up in the test's name, so it must be unique and without spaces. Boxes holds the texts
// only; the test adds caption and style.
struct ProbeFault {
    const char *Name;
    std::vector<std::string> Options;
    int DownloadOptions;
    Answers Expected;
    std::vector<std::string> Boxes;
};

class FlashFaults : public FlashOverPty, public testing::WithParamInterface<ProbeFault> {};

// Compares the boxes as a whole list, so their order and number count and an extra box fails the
// test. Expected.Connect is not consulted: connecting must give 0 in each row.
TEST_P(FlashFaults, AreShownAndAnsweredWithOne) {
    writeFile(Base("app") + ".hex", hexFileOf(std::vector<uint8_t>(64, 0x5A), "\r\n"));
    Serve(GetParam().Options);
    Target(Base("app"), GetParam().DownloadOptions);

    const Answers answers = Download();

    EXPECT_EQ(answers.Connect, 0u);
    EXPECT_EQ(answers.Erase, GetParam().Expected.Erase);
    EXPECT_EQ(answers.Download, GetParam().Expected.Download);
    std::vector<std::string> expected;
    for (const std::string &box : GetParam().Boxes)
        expected.push_back("QB73K302|" + box + "|16");
    EXPECT_EQ(boxes_, expected);
}

const char StopBox[] = "Wait Stop MCU timeout, pls check MCU and COM port status!";
const char DoneBox[] = "Wait CMD Finish timeout, pls check MCU and COM port status!";

// Each row mutes one reply of the probe. The number after the colon matters: done:1 fails the
// erase, so no download follows, while done:3 lets the erase pass and fails the download. Muting
// stop:1 fails the erase with AllOptions, but with 0x600 the erase answers 0 and the failure shows
// in the download.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashFaults,
    testing::Values(
        ProbeFault{"StopAtErase",
                   {"--mute", "stop:1"},
                   AllOptions,
                   {0, 1, 99},
                   {StopBox, "ReStart_Init Error, pls check MCU and COM port status!"}},
        // The download goes on, but the link is still waiting for the stop's reply.
        ProbeFault{"StopWithoutEraseGoesOn",
                   {"--mute", "stop:1"},
                   0x600,
                   {0, 0, 1},
                   {StopBox, "Wait Trans Hi Byte timeout, pls check MCU and COM port status!"}},
        ProbeFault{"CompletionOfTheErase", {"--mute", "done:1"}, AllOptions, {0, 1, 99}, {DoneBox}},
        ProbeFault{"Page",
                   {"--mute", "page:1"},
                   AllOptions,
                   {0, 0, 1},
                   {"Wait Trans Hi Byte timeout, pls check MCU and COM port status!"}},
        ProbeFault{"Write",
                   {"--mute", "write:5"},
                   AllOptions,
                   {0, 0, 1},
                   {"Wait Trans 8 Byte timeout, pls check MCU and COM port status!"}},
        ProbeFault{"CompletionOfAWrite", {"--mute", "done:3"}, AllOptions, {0, 0, 1}, {DoneBox}},
        ProbeFault{"Read",
                   {"--mute", "read:3"},
                   AllOptions,
                   {0, 0, 1},
                   {"Wait read 8 Byte timeout, pls check MCU and COM port status!"}}),
    [](const testing::TestParamInfo<ProbeFault> &info) { return info.param.Name; });

} // namespace
