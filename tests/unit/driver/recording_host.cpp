#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_records.h"
#include "driver/ice/ice.h"

#include <cstring>

namespace {

RecordingHost *current = nullptr;

intptr_t onMessage(void *context, uint32_t message, uintptr_t first, intptr_t second) {
    auto *host = static_cast<RecordingHost *>(context);
    if (message != TestHostMessage)
        return 0;
    const char *text = reinterpret_cast<const char *>(second);
    if (first == HostMessage_Output)
        host->Events.push_back({"output", text});
    else if (first == HostMessage_DownloadOutput)
        host->Events.push_back({"download", text});
    else
        host->Events.push_back({"posted " + std::to_string(first), ""});
    return 0;
}

void onCallback(uint32_t code, void *data) {
    if (code == HostCallback_Command) {
        current->Events.push_back({"command", static_cast<const char *>(data)});
    } else if (code == HostCallback_Progress) {
        const auto *record = static_cast<const ProgressRecord *>(data);
        current->Events.push_back({"progress", std::to_string(record->Kind) + " " +
                                                   std::to_string(record->Position) + " " +
                                                   std::to_string(record->Low) + "-" +
                                                   std::to_string(record->High) + " " +
                                                   (record->Label ? record->Label : "")});
    }
}

int onMessageBox(const char *caption, const char *text, unsigned /*style*/) {
    current->Boxes.push_back(std::string(caption) + "|" + text);
    return platform::MsgBox_AnswerOk;
}

bool openPort(int, int) { return current->OpenPortResult; }
bool closePort() { return true; }
bool sendData(const uint8_t *, int) { return true; }
bool reconnect() { return true; }
uint8_t *readNothing(uint8_t *destination, int) { return destination; }
int encrypt(uint8_t *, unsigned, const uint8_t *) { return 0; }

// Answers as the probe would for what connect looks at; every other reply carries 0.
bool exchange(uint8_t command, const uint8_t *, int, int, int, uint8_t *replyData) {
    current->Commands.push_back(command);
    std::memset(replyData, 0, 8);
    if (command == 52)
        replyData[0] = current->ChipStatus; // chip status
    if (command == 28) {                    // breakpoint register
        replyData[0] = static_cast<uint8_t>(current->BreakpointReadBack >> 8);
        replyData[1] = static_cast<uint8_t>(current->BreakpointReadBack);
    }
    return true;
}

} // namespace

RecordingHost::RecordingHost() {
    current = this;
    Driver = DriverState{};
    LinkOpen = 0;
    link_ = {openPort, closePort, exchange, readNothing, sendData, reconnect, encrypt};
    Link_UseEntryPoints(&link_);
    previousSink_ = platform::Ui_SetMessageSink(onMessageBox);
    Window = platform::Ui_CreateHostWindow(onMessage, this);
    AG_Init(AgInit_HostWindow, Window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{TestHostMessage}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(onCallback));
    std::strcpy(reinterpret_cast<char *>(TargetRecord) + TargetRecord_OptionText, "-S3 -B9600");
    EnumUv351(TargetRecord, EnumUv351_TargetRecord);
}

RecordingHost::~RecordingHost() {
    platform::Ui_DestroyHostWindow(Window);
    platform::Ui_SetMessageSink(previousSink_);
    Link_UseEntryPoints(nullptr);
    Driver = DriverState{};
    LinkOpen = 0;
    current = nullptr;
}

void RecordingHost::PumpPosted() {
    while (platform::Ui_PumpMessage(Window)) {
    }
}

std::vector<std::string> RecordingHost::Texts(const std::string &kind) const {
    std::vector<std::string> texts;
    for (const HostEvent &event : Events)
        if (event.Kind == kind)
            texts.push_back(event.Text);
    return texts;
}
