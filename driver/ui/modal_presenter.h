// How the modal settings dialogs meet their user. On Windows they are the system's dialogs
// built from the driver's templates, owned by the host window; other systems have no
// dialogs, and there every dialog ends as if cancelled. A host program or a test may stand
// in for the user.
#pragma once

class CTargetSetupDlg;
class CFlashSetupDlg;

constexpr int Dialog_Ok = 1;
constexpr int Dialog_Cancel = 2;

struct ModalPresenter {
    int (*TargetSetup)(CTargetSetupDlg &dialog); // Dialog_Ok or Dialog_Cancel
    int (*FlashSetup)(CFlashSetupDlg &dialog);
};

// The presenter in use.
const ModalPresenter &Dialog_Presenter();
// Puts another presenter in place of the system's; null goes back to the system's.
void Dialog_UsePresenter(const ModalPresenter *presenter);

// The system's presenter, one per platform.
extern const ModalPresenter Dialog_SystemPresenter;
