/*
 * Both message boxes share one caption and an OK button; only the icon tells a failure from a
 * warning.
 */
#include "driver/flash/flash_alert.h"

#include "platform/ui.h"

namespace {
constexpr char Caption[] = "QB73K302";
}

void Flash_Alert(const char *text) {
    platform::Ui_MessageBox(Caption, text, platform::MsgBox_IconError | platform::MsgBox_Ok);
}

void Flash_Warn(const char *text) {
    platform::Ui_MessageBox(Caption, text, platform::MsgBox_IconWarning | platform::MsgBox_Ok);
}
