#include "driver/ui/modal_presenter.h"

// No dialogs on this system: each one ends as if the user cancelled it, so nothing changes.
namespace {
template <typename Dialog> int cancel(Dialog &) { return Dialog_Cancel; }
} // namespace

const ModalPresenter Dialog_SystemPresenter{cancel<CTargetSetupDlg>, cancel<CFlashSetupDlg>};
