#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_records.h"
#include "driver/target_settings.h"
#include "driver/ui/flash_setup_dlg.h"
#include "driver/ui/modal_presenter.h"
#include "driver/ui/target_setup_dlg.h"
#include "platform/ui.h"

namespace {

constexpr int32_t DownloadBits = OPT_ERASE | OPT_PROGRAM | OPT_VERIFY;

// Runs a settings dialog on the host's option text: read before, written back after OK.
// Cancel also puts the settings back to the text, so that no cancelled choice reaches a
// later connect or the text written at the end of a session.
template <typename Dialog> bool editOptionText(void *record) {
    char *text = record ? static_cast<HostCapRecord *>(record)->OptionText : nullptr;
    if (!text)
        return false;
    ParseTargetOptions(text);
    const TargetSettings asGiven = Driver.TargetSettings;
    if (Dialog(Driver.TargetSettings).DoModal() != Dialog_Ok) {
        Driver.TargetSettings = asGiven;
        return false;
    }
    FormatTargetOptions(text);
    return true;
}

uint32_t runFlashSetup(void *record) {
    if (!editOptionText<CFlashSetupDlg>(record))
        return 0;
    if ((Driver.TargetSettings.Options & DownloadBits) == 0)
        platform::Ui_MessageBox("Flash Download Warning",
                                "Nothing to do. All Download Functions are now disabled.",
                                platform::MsgBox_IconWarning | platform::MsgBox_Ok);
    return 1;
}

} // namespace

uint32_t EnumUv351(void *targetRecord, uint32_t code) {
    if (code != EnumUv351_TargetRecord || !targetRecord)
        return 0;
    Driver.TargetRecord = static_cast<uint8_t *>(targetRecord);
    ParseTargetOptions(reinterpret_cast<const char *>(Driver.TargetRecord) +
                       TargetRecord_OptionText);
    return Family_8051;
}

uint32_t DllUv3Cap(uint32_t code, void *record) {
    switch (code) {
    case DllUv3Cap_TargetSetup:
        return editOptionText<CTargetSetupDlg>(record) ? 1 : 0;
    case DllUv3Cap_Family:
        return Family_8051;
    case DllUv3Cap_Supported:
        return 1;
    case DllUv3Cap_FlashSetup:
        return runFlashSetup(record);
    default:
        return 0;
    }
}
