#include "serlink/port_messages.h"

#include "platform/ui.h"

#include <cstdio>

namespace serlink {

namespace {
// Holds every text the link produces with the system's usual error texts; a longer
// text is cut, never overflows.
constexpr size_t TextSize = 200;
} // namespace

void Port_ShowNotFound(const char *deviceName) {
    char text[TextSize];
    std::snprintf(text, sizeof text, "%s not found", deviceName);
    platform::Ui_MessageBox("Serlink", text, platform::MsgBox_IconError);
}

void Port_ShowError(const char *operation, const char *systemText, int port) {
    char text[TextSize];
    std::snprintf(text, sizeof text,
                  "WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", operation,
                  systemText, port);
    platform::Ui_MessageBox("Application Error", text, platform::MsgBox_IconError);
}

} // namespace serlink
