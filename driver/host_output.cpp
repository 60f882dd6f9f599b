/*
 * Carries text to the host by window message, and commands and progress by callback. Without a
 * window or a callback the respective output is dropped silently. The progress calls share one
 * record in Driver, so Progress_Open has to come first to set the label and bounds that the later
 * calls send again.
 */
#include "driver/host_output.h"

#include "driver/driver_state.h"

#include <cstdarg>
#include <cstdio>

namespace {

void callHost(uint32_t code, void *data) {
    if (Driver.HostCallback)
        Driver.HostCallback(code, data);
}

} // namespace

void Host_Print(const char *format, ...) {
    if (!Driver.HostWindow)
        return;
    char text[HostPrint_BufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const uintptr_t kind =
        Driver.DownloadOutputFlag ? HostMessage_DownloadOutput : HostMessage_Output;
    // The text lives on this stack frame, so its pointer is good only until the call returns.
    platform::Ui_SendMessage(Driver.HostWindow, Driver.HostMessage, kind,
                             reinterpret_cast<intptr_t>(text));
}

void Host_Command(const char *text) {
    // The host takes a writable pointer; a copy keeps the caller's text out of its reach.
    char command[HostPrint_BufferSize];
    std::snprintf(command, sizeof command, "%s", text);
    callHost(HostCallback_Command, command);
}

void Progress_Open(const char *label) {
    // Only the label's pointer is kept, so the label must stay valid until Progress_Close has sent
    // the record a last time.
    Driver.ProgressRecord = {ProgressKind_Open, 0, 0, 100, label};
    callHost(HostCallback_Progress, &Driver.ProgressRecord);
}

void Progress_Set(uint32_t percent) {
    Driver.ProgressRecord.Kind = ProgressKind_Set;
    Driver.ProgressRecord.Position = percent > 100 ? 100 : percent;
    callHost(HostCallback_Progress, &Driver.ProgressRecord);
}

void Progress_Close() {
    Driver.ProgressRecord.Kind = ProgressKind_Close;
    callHost(HostCallback_Progress, &Driver.ProgressRecord);
}
