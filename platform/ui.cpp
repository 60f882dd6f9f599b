/*
 * Passes message boxes to the installed sink, or to the platform's own box when there is none.
 */
#include "platform/ui.h"

#include <atomic>

namespace platform {

int Ui_SystemMessageBox(const char *caption, const char *text, unsigned style);

namespace {
std::atomic<MessageSink> installedSink{nullptr};
}

int Ui_MessageBox(const char *caption, const char *text, unsigned style) {
    // Loaded once, so a sink removed by another thread between test and call cannot turn into a
    // null call.
    MessageSink sink = installedSink.load();
    return sink ? sink(caption, text, style) : Ui_SystemMessageBox(caption, text, style);
}

MessageSink Ui_SetMessageSink(MessageSink sink) { return installedSink.exchange(sink); }

} // namespace platform
