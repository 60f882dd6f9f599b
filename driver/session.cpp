/*
 * Once the session is flagged as ended, releases the link first, then posts the host window, if
 * known, its message.
 */
#include "driver/session.h"

#include "driver/driver_state.h"
#include "driver/emulator_link.h"

void Session_CloseIfEnded() {
    if (!Driver.SessionEnded)
        return;
    Link_Release();
    if (Driver.HostWindow)
        platform::Ui_PostMessage(Driver.HostWindow, Driver.HostMessage, HostMessage_SessionEnded,
                                 0);
}
