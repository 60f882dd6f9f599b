/*
 * Writes an 8 KB image to a hex file, has the driver connect, erase and download it, and sets the
 * time taken against a floor worked out from frame sizes. The exchanges recorded meanwhile are
 * then cut into four phases, each printed with its own shares. A recorder must already be
 * installed, or the phases hold no exchanges. The result reports success of the requests; the
 * ratio does not influence it.
 */
#include "flash_download.h"

#include "exchange_recorder.h"
#include "hex_records.h"
#include "span_breakdown.h"

#include "driver/agdi.h"
#include "driver/host_records.h"
#include "platform/ui.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr uint32_t HostMessageNumber = platform::Ui_FirstHostMessage + 3;
constexpr uint32_t ImageSize = 8192;
constexpr double FixedPausesS = 0.6;

// Request and reply bytes of a download of `size` bytes with every option on.
uint64_t wireBytes(uint32_t size) {
    const uint64_t shortExchange = 6 + 6; // chip status, stop, erase, wait, page, release
    const uint64_t write = 13 + 6;
    const uint64_t read = 6 + 13;
    // Pages are rounded up but chunks down, so the sum holds for sizes that are multiples of 8.
    // For 8192 bytes there are 1024 chunks and 32 pages.
    const uint64_t chunks = size / 8, pages = (size + 255) / 256;
    const uint64_t erase = 4 * shortExchange;
    const uint64_t program = pages * shortExchange + chunks * (write + shortExchange);
    const uint64_t verify = pages * shortExchange + chunks * read;
    // For 8192 bytes: 48 for the erase, 384 + 1024 * 31 = 32128 for the program, 384 + 1024 * 19 =
    // 19840 for the verify and 12 for the release, 52028 in all.
    return erase + program + verify + shortExchange;
}

intptr_t printOutput(void *, uint32_t message, uintptr_t kind, intptr_t text) {
    if (message == HostMessageNumber && (kind == 6 || kind == 12))
        std::fprintf(stderr, "  %s", reinterpret_cast<const char *>(text));
    return 0;
}

// Answers at once, so that a message box cannot hold up an unattended run.
int printBox(const char *, const char *text, unsigned) {
    std::fprintf(stderr, "  box: %s\n", text);
    return platform::MsgBox_AnswerOk;
}

void noCallback(uint32_t, void *) {}

constexpr uint8_t PageCommand = 4, WriteCommand = 5, WaitCommand = 12, ReleaseCommand = 49;

// The phases by their exchanges: the erase up to the first page selected, the program up
// to the last write's completion wait, the verify up to the release, then the release.
void printPhases(const char *figure, int64_t startNs, int64_t endNs) {
    const std::vector<ExchangeRecord> &records = Recorder_Records();
    // endNs doubles as "not found yet": the first page or release command replaces it, and a phase
    // whose start never turns up shrinks to nothing at the end.
    int64_t programNs = endNs, verifyNs = endNs, releaseNs = endNs;
    std::size_t lastWrite = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Command == PageCommand && programNs == endNs)
            programNs = records[i].StartNs;
        // The verify selects pages too, so a page command cannot mark its start. The last write or
        // wait is followed up instead, and the exchange after it opens the verify.
        if (records[i].Command == WriteCommand || records[i].Command == WaitCommand)
            lastWrite = i;
        if (records[i].Command == ReleaseCommand && releaseNs == endNs)
            releaseNs = records[i].StartNs;
    }
    if (lastWrite + 1 < records.size())
        verifyNs = records[lastWrite + 1].StartNs;
    const struct {
        const char *Name;
        int64_t From, To;
    } phases[] = {{"erase", startNs, programNs},
                  {"program", programNs, verifyNs},
                  {"verify", verifyNs, releaseNs},
                  {"release", releaseNs, endNs}};
    for (const auto &phase : phases) {
        const std::string name = std::string(figure) + ", " + phase.Name;
        // A list of one span is its own median. The phases share their boundaries, so their totals
        // add up to the whole time.
        Span_Print(name.c_str(), {Span_Measure(records, phase.From, phase.To, FlashDownload_Baud)});
    }
}

} // namespace

bool FlashDownload_Run(int port, const char *figure, const char *build, double goal) {
    // The port is part of the name, so runs on different ports keep their files apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("flash-bench-" + std::to_string(port));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> image(ImageSize);
    // A fixed seed gives the same image on each run, which keeps the figures comparable.
    std::mt19937 random(1);
    for (uint8_t &byte : image)
        byte = static_cast<uint8_t>(random());
    const std::string base = (folder / "bench").string();
    std::ofstream(base + ".hex", std::ios::binary) << hexFileOf(image, "\r\n");

    platform::Ui_SetMessageSink(printBox);
    platform::WindowHandle window = platform::Ui_CreateHostWindow(printOutput, nullptr);
    AG_Init(AgInit_HostWindow, window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{HostMessageNumber}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(noCallback));
    static uint8_t record[4096];
    const std::string options =
        "-S" + std::to_string(port) + " -B" + std::to_string(FlashDownload_Baud) + " -O1792";
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_OptionText, options.c_str());
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_ImageBaseName, base.c_str());
    EnumUv351(record, EnumUv351_TargetRecord);
    if (AG_Init(AgInit_Connect, nullptr) != 0) {
        std::fprintf(stderr, "connect failed\n");
        return false;
    }

    // Cleared after the connect, so that its exchanges stay out of the phases.
    Recorder_Clear();
    const int64_t startNs = Recorder_NowNs();
    const uint32_t erased = AG_Init(AgInit_FlashErase, nullptr);
    // After a failed erase the download is not tried, and 1 marks it as failed.
    const uint32_t downloaded = erased == 0 ? AG_Init(AgInit_FlashDownload, nullptr) : 1;
    const int64_t endNs = Recorder_NowNs();

    // Session, port, window and files are dealt with before the results are checked, so a failed
    // erase or download is cleaned up as well.
    AG_Init(AgInit_EndSession, nullptr);
    Link_Entry().Close_Port();
    platform::Ui_DestroyHostWindow(window);
    std::filesystem::remove_all(folder);
    if (erased != 0 || downloaded != 0) {
        std::fprintf(stderr, "the download failed\n");
        return false;
    }
    const double seconds = static_cast<double>(endNs - startNs) / 1e9;
    // 52028 bytes at 10 bits and 115200 baud take 4.516 s; with the 0.6 s of pauses the floor is
    // 5.116 s.
    const double floor =
        static_cast<double>(wireBytes(ImageSize)) * 10 / FlashDownload_Baud + FixedPausesS;
    std::printf("%s: 8 KB erase+program+verify, %s at %d baud: %.3f s, floor %.3f s, ratio "
                "%.3f (goal at most %.2f), %.0f content bytes/s\n",
                figure, build, FlashDownload_Baud, seconds, floor, seconds / floor, goal,
                ImageSize / seconds);
    printPhases(figure, startNs, endNs);
    return true;
}
