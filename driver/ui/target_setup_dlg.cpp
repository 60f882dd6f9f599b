#include "driver/ui/target_setup_dlg.h"

#include "driver/ui/modal_presenter.h"

#include <algorithm>

std::string CTargetSetupDlg::PortText(int index) { return "Com " + std::to_string(index + 1); }

std::string CTargetSetupDlg::RateText(int index) { return std::to_string(Rates.at(index)); }

int CTargetSetupDlg::PortSelection() const {
    const int index = settings_.Port - 1;
    return index >= 0 && index < PortCount ? index : NoSelection;
}

// A rate that is not listed shows no selection and stays as the option text gave it: the
// list is read-only, so the user could not put it back.
int CTargetSetupDlg::RateSelection() const {
    const auto found = std::find(Rates.begin(), Rates.end(), settings_.Baud);
    return found == Rates.end() ? NoSelection : static_cast<int>(found - Rates.begin());
}

void CTargetSetupDlg::SelectPort(int index) {
    if (index >= 0 && index < PortCount)
        settings_.Port = index + 1;
}

int CTargetSetupDlg::DoModal() { return Dialog_Presenter().TargetSetup(*this); }
