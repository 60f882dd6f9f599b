// Drives a running QB_Dll_Install window the way a user would, one action after another:
//
//   setup_window_driver ACTION [ARG] ...
//     wait-form               wait for the setup window to be shown
//     check-layout            caption, client size, centring, every control's text and place
//     click TEXT              click the window's button with this text
//     cancel-open-dialog      check the Open dialog's filter, then cancel it
//     choose-file PATH        type PATH into the Open dialog and confirm it
//     expect-edit TEXT        the file name box shows TEXT
//     expect-box CAPTION TEXT a message box with this caption and text is shown
//     close-box               press OK in the message box
//     wait-gone               the setup window has closed
//
// Exits 0 when every action succeeded; otherwise names the first that failed and exits 1.
#include "setup_process.h"
#include "tests/support/window_script/window_script.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char *FormCaption = "ICE Drive Setup";
constexpr int MessageBoxTextId = 0xFFFF;
constexpr int FileNameComboId = 0x47C; // cmb13 of the explorer-style file dialog
constexpr int FileNameEditId = 0x480;  // edt1, the same field in the old style
constexpr int FileTypeComboId = 0x470; // cmb1

// Left and Top are relative to the form's client area; Width and Height are those of the control's
// whole window rectangle.
struct ExpectedControl {
    const char *ClassName;
    const char *Text;
    int Left, Top, Width, Height;
    bool Enabled;
};

// Each text doubles as the key by which the control is looked up, so the texts must stay distinct.
// The number of rows is also compared with the number of the form's children.
const ExpectedControl Layout[] = {
    {"Static", "The Setup support ICE Drive for :", 19, 24, 264, 16, true},
    {"Static", "QB78K304", 19, 47, 64, 16, true},
    {"Static", "QB73K302", 115, 47, 64, 16, true},
    {"Static", "QB73K302R", 203, 46, 72, 16, true},
    {"Static", "QB73K301", 19, 69, 64, 16, true},
    {"Static", "QB73K303", 115, 69, 64, 16, true},
    {"Static", "QB73K301R", 203, 68, 72, 16, true},
    {"Static", "QB73K307", 19, 91, 64, 16, true},
    {"Static", "QB78K305", 115, 91, 64, 16, true},
    {"Static", "QB78K302", 19, 113, 64, 16, true},
    {"Static", "QB78K306", 115, 113, 64, 16, true},
    {"Static", "Please choose correct operation .\\Keil\\TOOL.INI folder.", 21, 145, 440, 16, true},
    {"Edit", "C:\\Keil\\TOOLS.INI", 23, 167, 254, 21, false},
    {"Button", "Open", 313, 167, 40, 25, true},
    {"Button", "Load Keil C Tool.ini", 24, 203, 118, 25, true},
    {"Button", "Cancel", 236, 203, 118, 25, true},
};

// Returns null when there is no such window. Callers look it up afresh instead of keeping a
// handle, which is how wait-gone notices that the form has closed.
HWND Form_Find() { return FindWindowA("TForm1", FormCaption); }

// The window becomes visible only once all its controls exist.
bool Form_IsShown() {
    const HWND form = Form_Find();
    return form && IsWindowVisible(form);
}
// Message boxes and file dialogs share the system dialog class, so only the caption tells them
// apart.
HWND Dialog_Find(const char *caption) { return FindWindowA("#32770", caption); }

// Walks the direct children in Z order, without descending into children of children.
std::vector<HWND> Form_Children(HWND form) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The comparison is exact, including case, and the first match in Z order wins.
HWND Child_WithText(HWND form, const std::string &text) {
    for (HWND child : Form_Children(form))
        if (Window_Text(child) == text)
            return child;
    return nullptr;
}

// Window class names are case-insensitive in Windows, so "Edit" must also match "EDIT".
HWND Child_OfClass(HWND form, const char *className) {
    for (HWND child : Form_Children(form))
        if (lstrcmpiA(Class_Name(child).c_str(), className) == 0)
            return child;
    return nullptr;
}

// Gives up early only when the form is missing. Later mismatches are each reported and the checks
// go on, so one run shows every difference.
bool Form_CheckLayout() {
    const HWND form = Form_Find();
    if (!form)
        return Fail("no window captioned \"ICE Drive Setup\"");
    bool ok = true;
    RECT client;
    GetClientRect(form, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    if (client.right != 475 || client.bottom != 237)
        ok = Fail("client area is " + std::to_string(client.right) + " x " +
                  std::to_string(client.bottom));
    RECT frame;
    GetWindowRect(form, &frame);
    // Left plus right is twice the window's centre, which avoids halving. A window from 271 to 752
    // on a screen 1024 wide gives 1023 - 1024 = -1; the tolerance of 1 accepts this, as an odd
    // difference in widths cannot be split evenly.
    const int offCentreX = frame.left + frame.right - GetSystemMetrics(SM_CXSCREEN);
    const int offCentreY = frame.top + frame.bottom - GetSystemMetrics(SM_CYSCREEN);
    if (std::abs(offCentreX) > 1 || std::abs(offCentreY) > 1)
        ok = Fail("window is not centred on the screen");

    if (Form_Children(form).size() != std::size(Layout))
        ok = Fail("window has " + std::to_string(Form_Children(form).size()) + " controls");
    for (const ExpectedControl &expected : Layout) {
        const HWND control = Child_WithText(form, expected.Text);
        if (!control) {
            ok = Fail(std::string("no control \"") + expected.Text + "\"");
            continue;
        }
        RECT place;
        GetWindowRect(control, &place);
        // Converts screen coordinates to the form's client coordinates, treating the rectangle as
        // two points. The "Open" button should come out as 313,167 to 353,192, which is 40 x 25.
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&place), 2);
        const std::string name = std::string("\"") + expected.Text + "\" ";
        if (lstrcmpiA(Class_Name(control).c_str(), expected.ClassName) != 0)
            ok = Fail(name + "is a " + Class_Name(control));
        if (place.left != expected.Left || place.top != expected.Top ||
            place.right - place.left != expected.Width ||
            place.bottom - place.top != expected.Height)
            ok = Fail(name + "at " + std::to_string(place.left) + "," + std::to_string(place.top) +
                      " " + std::to_string(place.right - place.left) + " x " +
                      std::to_string(place.bottom - place.top));
        // The call returns a BOOL in which any nonzero value means enabled, so it is reduced to a
        // bool before comparing.
        if ((IsWindowEnabled(control) != FALSE) != expected.Enabled)
            ok = Fail(name + (expected.Enabled ? "is disabled" : "is enabled"));
    }
    return ok;
}

// Sends the form the notification a clicked button gives its parent. It is posted because a click
// may open a modal dialog, and a sent message would not return until that dialog closed. Success
// means only that the message was posted; later actions wait for its effect.
bool Form_Click(const std::string &text) {
    const HWND form = Form_Find();
    const HWND button = form ? Child_WithText(form, text) : nullptr;
    if (!button)
        return Fail("no button \"" + text + "\"");
    PostMessageA(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
}

bool Form_ExpectEdit(const std::string &text) {
    std::string shown;
    // Form and edit are looked up again on each try, and the last text read is kept for the
    // failure message.
    const bool ok = Wait_Until([&] {
        const HWND form = Form_Find();
        const HWND edit = form ? Child_OfClass(form, "Edit") : nullptr;
        shown = edit ? Window_Text(edit) : "";
        return shown == text;
    });
    return ok || Fail("file name box shows \"" + shown + "\", not \"" + text + "\"");
}

// Waits until the window handle is gone, so that a following action cannot find the dialog that
// was just dismissed.
bool Dialog_Close(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    return Wait_Until([&] { return !IsWindow(dialog); }) || Fail("dialog did not close");
}

// Found windows may still be setting up; a shown one is ready for input.
HWND Dialog_WaitShown(const char *caption) {
    HWND dialog = nullptr;
    Wait_Until([&] {
        dialog = Dialog_Find(caption);
        return dialog && IsWindowVisible(dialog);
    });
    // The wait can also end with the dialog missing or still hidden, so both are tested again;
    // callers get either a visible dialog or null.
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

bool OpenDialog_Cancel() {
    const HWND dialog = Dialog_WaitShown("Open");
    if (!dialog)
        return Fail("no Open dialog");
    std::string filter;
    // The file type box may be filled after the dialog appears, so its text is polled rather than
    // read once.
    if (!Wait_Until([&] {
            filter = Window_Text(GetDlgItem(dialog, FileTypeComboId));
            return filter == "INI File";
        }))
        return Fail("Open dialog offers \"" + filter + "\"");
    return Dialog_Close(dialog, IDCANCEL);
}

bool OpenDialog_Choose(const std::string &path) {
    const HWND dialog = Dialog_WaitShown("Open");
    if (!dialog)
        return Fail("no Open dialog");
    // Tries the explorer-style field first and falls back to the old-style one when the dialog has
    // no such control.
    HWND field = GetDlgItem(dialog, FileNameComboId);
    if (!field)
        field = GetDlgItem(dialog, FileNameEditId);
    // Sent rather than posted: the system copies WM_SETTEXT's string to the other process only for
    // a sent message, and the path is in place before OK is posted.
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    return Dialog_Close(dialog, IDOK);
}

// Waits for a box with the caption, then reads its text once and compares it exactly.
bool Box_Expect(const std::string &caption, const std::string &text) {
    const HWND box = Dialog_WaitShown(caption.c_str());
    if (!box)
        return Fail("no message box \"" + caption + "\"");
    const std::string shown = Window_Text(GetDlgItem(box, MessageBoxTextId));
    return shown == text || Fail("message box says \"" + shown + "\"");
}

// Looks for a box captioned "Error" once, without waiting; a preceding expect-box provides the
// wait.
bool Box_Close() {
    const HWND box = Dialog_Find("Error");
    return box ? Dialog_Close(box, IDOK) : Fail("no message box to close");
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The reference is bound before any argument is taken, so it still names the action after
        // the index moves on.
        const std::string &action = args[i];
        // Moves the index past what it returns, so an argument is not run as an action. With
        // "click Open wait-gone", click takes "Open" and the loop continues at "wait-gone". A
        // missing argument becomes an empty string.
        const auto argument = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : ""; };
        bool ok = false;
        if (action == "wait-form")
            ok = Wait_Until(Form_IsShown) || Fail("no setup window");
        else if (action == "check-layout")
            ok = Form_CheckLayout();
        else if (action == "click")
            ok = Form_Click(argument());
        else if (action == "cancel-open-dialog")
            ok = OpenDialog_Cancel();
        else if (action == "choose-file")
            ok = OpenDialog_Choose(argument());
        else if (action == "expect-edit")
            ok = Form_ExpectEdit(argument());
        else if (action == "expect-box") {
            // The caption is taken in its own statement because C++ leaves the evaluation order of
            // function arguments unspecified; two calls in one argument list could swap caption
            // and text.
            const std::string caption = argument();
            ok = Box_Expect(caption, argument());
        } else if (action == "close-box")
            ok = Box_Close();
        else if (action == "wait-gone")
            ok = Wait_Until([] { return Form_Find() == nullptr; }) || Fail("window still open");
        else
            ok = Fail("unknown action " + action);
        // Later actions build on the state left by earlier ones, so the first failure ends the
        // run.
        if (!ok) {
            std::fprintf(stderr, "action %s failed\n", action.c_str());
            return 1;
        }
    }
    return 0;
}
