/*
 * Lets the user edit the live driver settings and reconnects after a confirmed change. The dialog
 * writes straight into them, so the copy taken beforehand is what Cancel, or a refusal of the
 * second question, puts back.
 */
#include "driver/ui/settings_menu.h"

#include "driver/driver_state.h"
#include "driver/emulator_link.h"
#include "driver/ui/modal_presenter.h"
#include "driver/ui/target_setup_dlg.h"
#include "platform/ui.h"

namespace {

bool sameSettings(const TargetSettings &a, const TargetSettings &b) {
    return a.Port == b.Port && a.Baud == b.Baud && a.Options == b.Options;
}

bool userTakesNewValues() {
    return platform::Ui_MessageBox("Target Monitor Notification",
                                   "Configuration has been changed, take new values ?",
                                   platform::MsgBox_OkCancel | platform::MsgBox_IconExclamation) ==
           platform::MsgBox_AnswerOk;
}

} // namespace

void RunTargetSettings(HostMenuEntry * /*entry*/) {
    TargetSettings &settings = Driver.TargetSettings;
    const TargetSettings before = settings;
    if (CTargetSetupDlg(settings).DoModal() != Dialog_Ok) {
        settings = before;
        return;
    }
    // OK without a net change, such as picking another port and then the first again, skips both
    // question and reconnect.
    if (sameSettings(settings, before))
        return;
    if (!userTakesNewValues()) {
        settings = before;
        return;
    }
    // A failed connect is reported by the emulator layer itself; the new values stay.
    Link_Open();
}
