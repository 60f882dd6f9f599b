// Erase, program and verify a full 8 KB image as the IDE asks for it, against qbsim pacing
// its line at 115200 baud. Prints the time from the erase request to the end of the program
// request as a ratio to the wire-time floor: every byte of both ways at 10 bits a byte, plus
// the download's fixed pauses (500 ms after the erase, 100 ms after the release).
#include "child_process.h"
#include "hex_records.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_records.h"
#include "driver/ice/link_binding.h"
#include "platform/sys.h"
#include "platform/ui.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int Baud = 115200;
constexpr uint32_t HostMessageNumber = platform::Ui_FirstHostMessage + 3;
constexpr uint32_t ImageSize = 8192;
constexpr double FixedPausesS = 0.6;

// Request and reply bytes of a download of `size` bytes with every option on.
uint64_t wireBytes(uint32_t size) {
    const uint64_t shortExchange = 6 + 6; // chip status, stop, erase, wait, page, release
    const uint64_t write = 13 + 6;
    const uint64_t read = 6 + 13;
    const uint64_t chunks = size / 8, pages = (size + 255) / 256;
    const uint64_t erase = 4 * shortExchange;
    const uint64_t program = pages * shortExchange + chunks * (write + shortExchange);
    const uint64_t verify = pages * shortExchange + chunks * read;
    return erase + program + verify + shortExchange;
}

intptr_t printOutput(void *, uint32_t message, uintptr_t kind, intptr_t text) {
    if (message == HostMessageNumber && (kind == 6 || kind == 12))
        std::fprintf(stderr, "  %s", reinterpret_cast<const char *>(text));
    return 0;
}

int printBox(const char *, const char *text, unsigned) {
    std::fprintf(stderr, "  box: %s\n", text);
    return platform::MsgBox_AnswerOk;
}

void noCallback(uint32_t, void *) {}

} // namespace

int main() {
    char pattern[] = "/tmp/flash-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    std::filesystem::current_path(folder);
    std::vector<uint8_t> image(ImageSize);
    std::mt19937 random(1);
    for (uint8_t &byte : image)
        byte = static_cast<uint8_t>(random());
    const std::string base = (folder / "bench").string();
    std::ofstream(base + ".hex", std::ios::binary) << hexFileOf(image, "\r\n");

    ChildProcess probe(
        {QBSIM_PATH, "--baud", std::to_string(Baud), "--start", "halted", "--pacing-report"});
    const auto device = probe.readLine(10s);
    if (!device) {
        std::fprintf(stderr, "qbsim did not start\n");
        return 1;
    }
    setenv("SERLINK_COM3", device->c_str(), 1);

    platform::Ui_SetMessageSink(printBox);
    platform::WindowHandle window = platform::Ui_CreateHostWindow(printOutput, nullptr);
    AG_Init(AgInit_HostWindow, window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{HostMessageNumber}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(noCallback));
    static uint8_t record[4096];
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_OptionText,
                ("-S3 -B" + std::to_string(Baud) + " -O1792").c_str());
    std::strcpy(reinterpret_cast<char *>(record) + TargetRecord_ImageBaseName, base.c_str());
    EnumUv351(record, EnumUv351_TargetRecord);
    if (AG_Init(AgInit_Connect, nullptr) != 0) {
        std::fprintf(stderr, "connect failed\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const uint32_t erased = AG_Init(AgInit_FlashErase, nullptr);
    const uint32_t downloaded = erased == 0 ? AG_Init(AgInit_FlashDownload, nullptr) : 1;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    AG_Init(AgInit_EndSession, nullptr);
    Link_Entry().Close_Port();
    platform::Ui_DestroyHostWindow(window);
    // qbsim's own lateness is part of the figure: it says how much.
    probe.signal(SIGTERM);
    probe.wait(5s);
    const std::string probeErrors = probe.errorText(1s);
    const auto lateness = probeErrors.find("paced bytes late");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    if (erased != 0 || downloaded != 0) {
        std::fprintf(stderr, "the download failed\n");
        return 1;
    }
    const double floor = static_cast<double>(wireBytes(ImageSize)) * 10 / Baud + FixedPausesS;
    std::printf("flash download: 8 KB erase+program+verify natively at %d baud: %.3f s, floor "
                "%.3f s, ratio %.3f, %.0f content bytes/s\n",
                Baud, seconds, floor, seconds / floor, ImageSize / seconds);
    if (lateness != std::string::npos)
        std::printf(
            "flash download: qbsim's %s",
            probeErrors.substr(lateness, probeErrors.find('\n', lateness) + 1 - lateness).c_str());
    return 0;
}
