// The Target Setup dialog: the port and rate lists and what a choice does to the settings.
#pragma once

#include "driver/target_settings.h"

#include <array>
#include <cstdint>
#include <string>

class CTargetSetupDlg {
  public:
    static constexpr int PortCount = 24; // "Com 1" to "Com 24"
    static constexpr std::array<int32_t, 17> Rates = TargetSettings_Rates;
    static constexpr int NoSelection = -1;

    // The dialog edits these settings in place, as the user chooses.
    explicit CTargetSetupDlg(TargetSettings &settings) : settings_(settings) {}

    static std::string PortText(int index);
    static std::string RateText(int index);

    // What the lists show when the dialog opens; NoSelection for a value not listed.
    int PortSelection() const;
    int RateSelection() const;

    // The user picked a port: it counts at once, before OK.
    void SelectPort(int index);

    // Shows the dialog: 1 for OK, 2 for Cancel.
    int DoModal();

  private:
    TargetSettings &settings_;
};
