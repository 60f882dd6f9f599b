/*
 * Shows the settings dialogs as Win32 modal boxes and passes the user's choices to the dialog
 * objects. runModal sends the object's address along with the template, WM_INITDIALOG stores it in
 * DWLP_USER and fills the controls, and later commands fetch it from there. Choices reach the
 * settings as they are made, so the result only tells the caller whether to keep them.
 */
#include "driver/ui/dialog_support_win32.h"
#include "driver/ui/flash_setup_dlg.h"
#include "driver/ui/modal_presenter.h"
#include "driver/ui/resource_ids.h"
#include "driver/ui/target_setup_dlg.h"

#include <windows.h>

namespace {

// Usable only after WM_INITDIALOG has stored the pointer. The cast is unchecked, so Dialog must be
// the type that runModal was given.
template <typename Dialog> Dialog &logicOf(HWND window) {
    return *reinterpret_cast<Dialog *>(GetWindowLongPtrA(window, DWLP_USER));
}

// Row numbers serve as table indexes in both directions, so the list has to keep the order in
// which rows are added.
void fillList(HWND list, int count, std::string (*text)(int), int selection) {
    for (int index = 0; index < count; ++index)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(index).c_str()));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0); // -1 selects nothing
}

// OK and Cancel end the dialog with their own ids, 1 and 2, and add nothing of their own.
bool endOnButton(HWND window, WPARAM command) {
    const int id = LOWORD(command);
    if (id != IDOK && id != IDCANCEL)
        return false;
    EndDialog(window, id);
    return true;
}

INT_PTR CALLBACK targetSetupProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, second);
        const auto &dialog = *reinterpret_cast<CTargetSetupDlg *>(second);
        fillList(GetDlgItem(window, IDC_PORT_LIST), CTargetSetupDlg::PortCount,
                 CTargetSetupDlg::PortText, dialog.PortSelection());
        fillList(GetDlgItem(window, IDC_RATE_LIST), CTargetSetupDlg::Rates.size(),
                 CTargetSetupDlg::RateText, dialog.RateSelection());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (LOWORD(first) == IDC_PORT_LIST && HIWORD(first) == CBN_SELCHANGE) {
        // With nothing selected this gives CB_ERR, -1, which SelectPort ignores.
        const auto index = SendMessageA(reinterpret_cast<HWND>(second), CB_GETCURSEL, 0, 0);
        logicOf<CTargetSetupDlg>(window).SelectPort(static_cast<int>(index));
        return TRUE;
    }
    return endOnButton(window, first);
}

INT_PTR CALLBACK flashSetupProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, second);
        const auto &dialog = *reinterpret_cast<CFlashSetupDlg *>(second);
        for (const CFlashSetupDlg::Box &box : CFlashSetupDlg::Boxes)
            CheckDlgButton(window, box.ControlId,
                           dialog.IsTicked(box.ControlId) ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    // BN_CLICKED is 0, so OK and Cancel pass this test too; they match no box and go on to
    // endOnButton.
    if (HIWORD(first) == BN_CLICKED) {
        const int id = LOWORD(first);
        for (const CFlashSetupDlg::Box &box : CFlashSetupDlg::Boxes)
            if (box.ControlId == id) {
                logicOf<CFlashSetupDlg>(window).OnBoxClicked(id, IsDlgButtonChecked(window, id) ==
                                                                     BST_CHECKED);
                return TRUE;
            }
    }
    return endOnButton(window, first);
}

// A dialog that cannot be shown changes nothing, as Cancel.
template <typename Dialog> int runModal(int templateId, DLGPROC procedure, Dialog &dialog) {
    // Blocks until EndDialog, so the dialog object outlives the window that points to it. A
    // failure returns 0 or -1, neither of which is Dialog_Ok.
    const INT_PTR result =
        DialogBoxParamA(Driver_Module(), MAKEINTRESOURCEA(templateId), Dialog_Owner(), procedure,
                        reinterpret_cast<LPARAM>(&dialog));
    return result == Dialog_Ok ? Dialog_Ok : Dialog_Cancel;
}

int showTargetSetup(CTargetSetupDlg &dialog) {
    return runModal(IDD_TARGET_SETUP, targetSetupProc, dialog);
}

int showFlashSetup(CFlashSetupDlg &dialog) {
    return runModal(IDD_FLASH_SETUP, flashSetupProc, dialog);
}

} // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source.
const ModalPresenter Dialog_SystemPresenter{showTargetSetup, showFlashSetup};
