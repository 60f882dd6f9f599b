/*
 * Stands in for the debugger: it gives the driver a window, a callback and a message box sink, and
 * turns what arrives into plain records that tests compare. Window messages find their host
 * through the context pointer, while the callback and the box sink go through one file-wide
 * pointer. Hence only one RecordingHost may exist at a time, and both its constructor and its
 * destructor reset the global driver state.
 */
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_records.h"
#include "driver/ice/ice.h"
#include "driver/shadow.h"

#include <cstdio>
#include <cstring>

namespace {

// Needed because onCallback and onMessageBox receive no context argument; it is set before
// anything is registered and cleared last.
RecordingHost *current = nullptr;

std::string serialText(const uint32_t *words) {
    char text[64];
    std::snprintf(text, sizeof text, "serial %x %x %x %x %x", words[0], words[1], words[2],
                  words[3], words[4]);
    return text;
}

intptr_t onMessage(void *context, uint32_t message, uintptr_t first, intptr_t second) {
    auto *host = static_cast<RecordingHost *>(context);
    if (message != TestHostMessage)
        return 0;
    // Only a real pointer for the text messages. The branch for other first words never reads
    // through it, since their second word need not be an address.
    const char *text = reinterpret_cast<const char *>(second);
    if (first == HostMessage_Output)
        host->Events.push_back({"output", text});
    else if (first == HostMessage_DownloadOutput)
        host->Events.push_back({"download", text});
    else if (first == HostMessage_Serial)
        host->Events.push_back({serialText(reinterpret_cast<const uint32_t *>(second)), ""});
    else
        host->Events.push_back({"posted " + std::to_string(first), ""});
    // Runs after the event is recorded, so a hook finds its own message already in Events. It runs
    // for every first word but HostMessage_SessionEnded, text messages included.
    if (first != HostMessage_SessionEnded && host->OnOwnMessage)
        host->OnOwnMessage(first);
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

int onMessageBox(const char *caption, const char *text, unsigned style) {
    current->Boxes.push_back(std::string(caption) + "|" + text);
    current->BoxStyles.push_back(style);
    if (current->OnMessageBox)
        current->OnMessageBox();
    return platform::MsgBox_AnswerOk;
}

} // namespace

RecordingHost::RecordingHost() {
    current = this;
    Shadow_FreeAll();
    Driver = DriverState{};
    LinkOpen = 0;
    Link.DataFor[52] = {0x80};       // chip status: the QB73K302
    Link.DataFor[28] = {0x08, 0x00}; // the breakpoint slot reads back what connect wrote
    previousSink_ = platform::Ui_SetMessageSink(onMessageBox);
    // The window must exist before its handle is handed to the driver below.
    Window = platform::Ui_CreateHostWindow(onMessage, this);
    AG_Init(AgInit_HostWindow, Window);
    AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{TestHostMessage}));
    AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(onCallback));
    // The option text has to be in the record before EnumUv351 passes the record on; it makes port
    // 3 and 9600 baud the starting settings of the tests.
    std::strcpy(reinterpret_cast<char *>(TargetRecord) + TargetRecord_OptionText, "-S3 -B9600");
    EnumUv351(TargetRecord, EnumUv351_TargetRecord);
}

RecordingHost::~RecordingHost() {
    platform::Ui_DestroyHostWindow(Window);
    platform::Ui_SetMessageSink(previousSink_);
    Shadow_FreeAll();
    Driver = DriverState{};
    LinkOpen = 0;
    current = nullptr;
}

void RecordingHost::PumpPosted() {
    // Also delivers messages that a handler posts during the loop, and ends once the queue is
    // empty.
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
