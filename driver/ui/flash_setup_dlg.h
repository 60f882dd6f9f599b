// The Flash Download Setup dialog: three check boxes, each on one bit of the options word.
#pragma once

#include "driver/target_settings.h"
#include "driver/ui/resource_ids.h"

#include <array>
#include <cstdint>

class CFlashSetupDlg {
  public:
    struct Box {
        int ControlId;
        int32_t Bit;
    };
    static constexpr std::array<Box, 3> Boxes{{{IDC_ERASE_FLASH, OPT_ERASE},
                                               {IDC_PROGRAM_FLASH, OPT_PROGRAM},
                                               {IDC_VERIFY_FLASH, OPT_VERIFY}}};

    // The dialog edits these settings in place, as the user clicks.
    explicit CFlashSetupDlg(TargetSettings &settings) : settings_(settings) {}

    // Whether the box with this control id shows ticked.
    bool IsTicked(int controlId) const;
    // The user clicked a box, which now shows `ticked`: its bit follows at once, no other
    // bit changes.
    void OnBoxClicked(int controlId, bool ticked);

    // Shows the dialog: 1 for OK, 2 for Cancel.
    int DoModal();

  private:
    TargetSettings &settings_;
};
