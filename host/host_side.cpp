/*
 * Plays the debugger host toward the driver: it owns the window, the target record and the
 * variables whose addresses Bind hands over, so a HostSide must stay in place while the driver
 * uses them. Bind has to come before RunTarget, which needs driver_. The driver answers in two
 * ways: window messages reach onMessage with the object as context, callbacks reach onCallback,
 * which finds it through callbackHost. A stop request arrives as a message during a go and is
 * passed on by a second AG_GoStep call.
 */
#include "host/host_side.h"

#include "driver/host_records.h"
#include "host/interrupt.h"
#include "host/output.h"
#include "host/output_level.h"
#include "host/progress_bar.h"
#include "host/run_deadline.h"

#include <cstdio>
#include <cstring>

namespace {

// The window message number this host gives the driver.
constexpr uint32_t DriverMessage = platform::Ui_FirstHostMessage + 1;
// The stop request of a Ctrl-C, answered on the thread that runs the go.
constexpr uint32_t StopMessage = platform::Ui_FirstHostMessage + 2;
// Room for the option text and the image base name behind it.
constexpr size_t ImageBaseSize = 1024;
constexpr size_t TargetRecordSize = TargetRecord_ImageBaseName + ImageBaseSize;
constexpr size_t OptionTextSize = TargetRecord_ImageBaseName - TargetRecord_OptionText;
// How the driver starts its report of exchanges that went unanswered.
constexpr char SilentProbeReport[] = "*** Error: the probe on COM";

// The callback carries no context: it reaches the one host side of the process.
HostSide *callbackHost = nullptr;

} // namespace

HostSide::HostSide() : targetRecord_(TargetRecordSize, 0) {
    window_ = platform::Ui_CreateHostWindow(onMessage, this);
    callbackHost = this;
}

HostSide::~HostSide() {
    // onCallback tests this pointer, so a callback that comes late finds null instead of a
    // destroyed object.
    callbackHost = nullptr;
    if (window_)
        platform::Ui_DestroyHostWindow(window_);
}

void HostSide::SetOptionText(const std::string &text) {
    char *field = reinterpret_cast<char *>(targetRecord_.data()) + TargetRecord_OptionText;
    // snprintf cuts longer text to the field and ends it with a zero, so it cannot run into the
    // image base name behind it.
    std::snprintf(field, OptionTextSize, "%s", text.c_str());
}

bool HostSide::SetImageBase(const std::string &base) {
    // The field's 1024 bytes include the closing zero: 1023 characters fit, and a longer base is
    // refused, not cut, since a shortened path would name something else.
    if (base.size() >= ImageBaseSize)
        return false;
    char *field = reinterpret_cast<char *>(targetRecord_.data()) + TargetRecord_ImageBaseName;
    std::snprintf(field, ImageBaseSize, "%s", base.c_str());
    return true;
}

std::string HostSide::OptionText() const {
    const char *field =
        reinterpret_cast<const char *>(targetRecord_.data()) + TargetRecord_OptionText;
    return std::string(field, strnlen(field, OptionTextSize));
}

void HostSide::Bind(const DriverEntryPoints &driver) {
    // Keeps the address, not a copy: the entry points must outlive their use here.
    driver_ = &driver;
    driver.AG_Init(AgInit_HostWindow, window_);
    driver.AG_Init(AgInit_HostMessage, reinterpret_cast<void *>(uintptr_t{DriverMessage}));
    driver.AG_Init(AgInit_HostCallback, reinterpret_cast<void *>(onCallback));
    driver.AG_Init(AgInit_ActiveDialog, &activeDialog_);
    driver.AG_Init(AgInit_BreakList, breakpoints_.First());
    driver.AG_Init(AgInit_CurrentPC, &currentPC_);
    driver.AG_Init(AgInit_MenuTable, &menuTable_);
    driver.AG_Init(AgInit_MenuUpdate, &menuUpdate_);
    driver.EnumUv351(targetRecord_.data(), EnumUv351_TargetRecord);
    // Binding again after an ended session is told "ended" once per call: old news.
    PumpMessages();
    sessionEnded_ = false;
}

bool HostSide::PumpMessages() {
    while (platform::Ui_PumpMessage(window_)) {
    }
    return sessionEnded_;
}

// Only a go can be interrupted: steps get neither the Ctrl-C handling nor a time limit. The result
// tells whether a stop was asked for, by the user or by the deadline, since both are given
// StopMessage; timedOut_ tells the two apart.
bool HostSide::RunTarget(uint32_t code, uint32_t count, uint32_t *address,
                         const char *announcement) {
    const bool go = code == GoStep_Go || code == GoStep_GoUntil;
    stopRequested_ = false;
    inGo_ = go;
    if (go)
        Interrupt_BeginGo(window_, StopMessage);
    if (announcement && OutputLevel_Shows(OutputLevel::Normal)) {
        Output_Print("%s\n", announcement);
        Output_Flush();
    }
    {
        // Passed must be read while the deadline exists, and the block destroys it before the
        // PumpMessages below clears away leftover requests.
        const RunDeadline deadline(window_, StopMessage, go ? runTimeout_ : 0);
        driver_->AG_GoStep(code, count, address);
        timedOut_ = deadline.Passed();
    }
    if (go)
        Interrupt_EndGo();
    // Must be cleared before the messages are pumped: onMessage ignores a StopMessage only when
    // inGo_ is false.
    inGo_ = false;
    // A request that came as the go ended finds none, and is dropped: it must not cancel
    // the next one.
    PumpMessages();
    return stopRequested_;
}

void HostSide::print(const char *text) {
    // Compared without the array's closing zero, so any text that begins this way matches; it is
    // noted in probeSilent_ and not printed.
    if (std::strncmp(text, SilentProbeReport, sizeof SilentProbeReport - 1) == 0) {
        probeSilent_ = true;
        return;
    }
    ProgressBar_EndLine();
    Output_Text(text);
}

bool HostSide::givenByUser(const char *command) const {
    bool found = false;
    breakpoints_.ForEach([&](const HostBreakpoint &record) {
        found = found || (record.Command && std::strcmp(record.Command, command) == 0);
    });
    return found;
}

void HostSide::onCallback(uint32_t code, void *data) {
    const bool internal = OutputLevel_Shows(OutputLevel::Verbose);
    switch (code) {
    case HostCallback_Progress:
        if (data)
            ProgressBar_Show(*static_cast<const ProgressRecord *>(data));
        break;
    case HostCallback_RegisterView:
        if (callbackHost)
            callbackHost->registerView_ = static_cast<RegViewHeader *>(data);
        break;
    // Apart from the Verbose level, a command is shown only when it equals the command of one of
    // the breakpoints.
    case HostCallback_Command:
        // Shown, not executed: qbhost has no command language of the debugger's own.
        if (data && (internal || (callbackHost &&
                                  callbackHost->givenByUser(static_cast<const char *>(data))))) {
            const char *text = static_cast<const char *>(data);
            const size_t length = std::strlen(text);
            // Adds a line end only where the text has none; the length test keeps empty text from
            // being read before its start.
            Output_Print("command: %s%s", text, length && text[length - 1] == '\n' ? "" : "\n");
        }
        break;
    default:
        if (internal)
            Output_Print("callback %u\n", static_cast<unsigned>(code));
        break;
    }
    Output_Flush();
}

intptr_t HostSide::onMessage(void *context, uint32_t message, uintptr_t first, intptr_t second) {
    auto *host = static_cast<HostSide *>(context);
    if (message == StopMessage && host->inGo_) {
        host->stopRequested_ = true;
        // RunTarget is still in its own AG_GoStep call here, so the driver is entered a second
        // time on the same thread.
        host->driver_->AG_GoStep(GoStep_Stop, 0, nullptr);
        return 0;
    }
    if (message != DriverMessage)
        return 0;
    switch (first) {
    case HostMessage_Output:
    case HostMessage_DownloadOutput:
        if (second)
            host->print(reinterpret_cast<const char *>(second));
        break;
    case HostMessage_SessionEnded:
        // Told once: the flag stays set until the next Bind clears it.
        if (!host->sessionEnded_)
            Output_SessionLine("session ended\n");
        host->sessionEnded_ = true;
        break;
    case HostMessage_Serial: {
        const auto *words = reinterpret_cast<const uint32_t *>(second);
        if (words)
            Output_Print("serial: %08X %08X %08X %08X %08X\n", static_cast<unsigned>(words[0]),
                         static_cast<unsigned>(words[1]), static_cast<unsigned>(words[2]),
                         static_cast<unsigned>(words[3]), static_cast<unsigned>(words[4]));
        break;
    }
    default:
        if (OutputLevel_Shows(OutputLevel::Verbose))
            Output_Print("message %u\n", static_cast<unsigned>(first));
        break;
    }
    Output_Flush();
    return 0;
}
