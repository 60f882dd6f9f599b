/*
 * Translates control ids to option bits through the Boxes table and applies clicks to the caller's
 * settings; the presenter supplies the actual user interface.
 */
#include "driver/ui/flash_setup_dlg.h"

#include "driver/ui/modal_presenter.h"

namespace {

int32_t bitOf(int controlId) {
    for (const CFlashSetupDlg::Box &box : CFlashSetupDlg::Boxes)
        if (box.ControlId == controlId)
            return box.Bit;
    // No bit for an unknown id: it shows unticked, and a click on it changes nothing.
    return 0;
}

} // namespace

bool CFlashSetupDlg::IsTicked(int controlId) const {
    const int32_t bit = bitOf(controlId);
    return bit != 0 && (settings_.Options & bit) != 0;
}

void CFlashSetupDlg::OnBoxClicked(int controlId, bool ticked) {
    const int32_t bit = bitOf(controlId);
    settings_.Options &= ~bit;
    if (ticked)
        settings_.Options |= bit;
}

int CFlashSetupDlg::DoModal() { return Dialog_Presenter().FlashSetup(*this); }
