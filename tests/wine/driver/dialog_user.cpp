// Plays the user of dialog_host: posts the host's requests and works the driver's dialogs
// and message boxes through window messages, one action after another:
//
//   dialog_user ACTION [ARG] ...
//     wait-host                   wait for dialog_host's window
//     post REQUEST [ARG [VALUE]]  target-setup, flash-setup, menu ROW, connect, end-session,
//                                 poke ADDRESS VALUE, peek ADDRESS, active-dialog, activate
//     result TEXT                 the last posted request ends with this result
//     result-is-dialog CAPTION    ... with the handle of this dialog (in hex)
//     wait-dialog CAPTION         the dialog is shown
//     check-layout CAPTION        style, controls, texts, places and lists of the dialog
//     expect-selection PORT RATE  list indexes selected in Target Setup (-1 for none)
//     select-port INDEX           choose a port in Target Setup
//     expect-boxes PATTERN        ticks of Erase, Program, Verify, e.g. "E-V"
//     click-box ID                click a check box of Flash Download Setup
//     press CAPTION OK|Cancel     press a button of a dialog or message box; it must close
//     expect-box CAPTION TEXT BUTTONS OWNER  a message box; BUTTONS ok or ok-cancel, OWNER
//                                 host (the host's window) or none
//     expect-place CAPTION centred|X,Y  where the dialog stands on the screen
//     move CAPTION X Y            move the dialog, as dragging it would
//     expect-gone CAPTION         no such window any more
//     print-rect CAPTION          print its frame as WxH+X+Y
//
// Exits 0 when every action succeeded; otherwise names the first that failed and exits 1.
#include "dialog_protocol.h"

#include "driver/ui/resource_ids.h"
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

// Works another process's windows from the command line: main turns each action and its arguments
// into one call, and the first call that returns false ends the run. The calls keep no window
// handles between them; each looks its window up again by class and caption, then reads it, sends
// to it or posts to it. What passes from one action to the next is postedAt, the host's request
// count noted by Host_Post, against which Host_Result recognises a newer answer. Dialogs appear
// and vanish in their own time, so calls that depend on this poll through Wait_Until, while others
// expect the dialog to be there already.
constexpr int MessageBoxTextId = 0xFFFF;
constexpr int AnyId = -1;

// Upper-case digits without prefix or padding, so 255 gives "FF". Host_Result compares text
// exactly, so a handle has to be written here just as the host writes it.
std::string Hex(uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// --- the host

HWND Host_Find() { return FindWindowA(HostWindowClass, nullptr); }

// The host's title: "N: RESULT".
unsigned Host_Count(std::string *result = nullptr) {
    // One read of the title supplies both the count and the result, so the two belong together.
    // "3: busy" gives 3 and "busy"; a title without ": " gives an empty result.
    const std::string title = Window_Text(Host_Find());
    const auto colon = title.find(": ");
    if (result)
        *result = colon == std::string::npos ? "" : title.substr(colon + 2);
    // strtoul stops at the colon, and a title that does not start with a number counts as 0.
    return static_cast<unsigned>(std::strtoul(title.c_str(), nullptr, 10));
}

// The host's count just before the last post. It starts at 0, so a "result" with no "post" before
// it accepts any finished request the title shows.
unsigned postedAt = 0;

bool Host_Post(const std::string &request, WPARAM argument, LPARAM value) {
    const struct {
        const char *Name;
        UINT Message;
    } requests[] = {
        {"target-setup", Request_TargetSetup},
        {"flash-setup", Request_FlashSetup},
        {"menu", Request_MenuRow},
        {"connect", Request_Connect},
        {"end-session", Request_EndSession},
        {"poke", Request_Poke},
        {"peek", Request_Peek},
        {"active-dialog", Request_ActiveDialog},
        {"activate", Request_Activate},
        {"quit", Request_Quit},
    };
    for (const auto &known : requests) {
        if (request != known.Name)
            continue;
        // Read before posting: a quick host could raise its count before a later read, and
        // Host_Result would then wait for one request too many. With a count of 4 here, the answer
        // is the first title with 5 or more.
        postedAt = Host_Count();
        // Posted, not sent, so this call returns at once even if the request opens a modal dialog
        // that later actions have to work.
        return PostMessageA(Host_Find(), known.Message, argument, value) || Fail("host is gone");
    }
    return Fail("unknown request " + request);
}

// The request posted by this run, or the one that was pending when it started.
bool Host_Result(const std::string &expected) {
    std::string result;
    // Host_Count fills result before the right side of && looks at it, so both tests use the same
    // title. With postedAt 4, "4: x" is still the old answer, "5: busy" is unfinished and "5: x"
    // ends the wait.
    if (!Wait_Until([&] { return Host_Count(&result) > postedAt && result != "busy"; }))
        return Fail("the host did not finish its request");
    return result == expected || Fail("host answered \"" + result + "\", not \"" + expected + "\"");
}

// --- dialogs

HWND Dialog_Find(const std::string &caption) { return FindWindowA("#32770", caption.c_str()); }

// Unlike Dialog_Find, this accepts only a visible window. The outcome of the wait is not used: the
// last handle found is tested once more, so a dialog that exists but stays hidden gives nullptr.
HWND Dialog_WaitShown(const std::string &caption) {
    HWND dialog = nullptr;
    Wait_Until([&] {
        dialog = Dialog_Find(caption);
        return dialog && IsWindowVisible(dialog);
    });
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// Takes direct children only, in Z order. The edit field inside a CBS_DROPDOWN combo box is the
// combo box's own child, so it does not add to the count that Dialog_CheckLayout compares.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// One row of the layout table. Kind must match exactly within the bits of Kind_Mask, while Flags
// need only be present. Kind cannot be tested as flags, because SS_LEFT and BS_PUSHBUTTON are 0
// and would match every control. A picture's X and Y are scaled like those of other controls; only
// its size is not.
struct ExpectedControl {
    int Id; // AnyId: found by its text, or as the picture when the text is empty
    const char *ClassName;
    const char *Text;
    int X, Y, Width, Height; // dialog units; a picture's size is its bitmap's, in pixels
    DWORD Kind;              // the class's type bits: BS_, SS_ or CBS_ value
    DWORD Flags;             // other style bits that must be set
    bool Enabled;

    bool IsPicture() const { return std::string(ClassName) == "Static" && Kind == SS_BITMAP; }
};

// The type is a number within these bits, not a set of flags: CBS_DROPDOWNLIST (3) contains the
// bit of CBS_DROPDOWN (2), so only comparing the whole masked value tells them apart. Any class
// other than Button and Static is taken for a combo box, so a new class in the table needs its own
// branch.
DWORD Kind_Mask(const std::string &className) {
    if (className == "Button")
        return BS_TYPEMASK;
    if (className == "Static")
        return SS_TYPEMASK;
    return CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST;
}

// Width and Height are those of the client area, without frame and caption. Controls has to list
// every direct child, since the number of children is compared too.
struct ExpectedDialog {
    const char *Caption;
    int Width, Height; // dialog units
    DWORD Style;
    std::vector<ExpectedControl> Controls;
};

// Bits that must be present; further bits are tolerated, so a dialog that is on screen may carry
// WS_VISIBLE without its row asking for it.
constexpr DWORD DialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// A drop-down list's own height shows only when it drops, and its scroll bar goes to the list.
constexpr int ListHeight = 0;

// The order of the rows does not matter, because each control is looked up by ID or text. Rows
// with AnyId need a text of their own within the dialog, and a dialog can have only one picture
// row, as the first match is taken. The rate list is the one control expected to be disabled.
const ExpectedDialog Dialogs[] = {
    {"Target Setup",
     134,
     97,
     DialogStyle,
     {{IDOK, "Button", "OK", 25, 71, 37, 14, BS_DEFPUSHBUTTON, WS_TABSTOP, true},
      {IDCANCEL, "Button", "Cancel", 74, 71, 37, 14, BS_PUSHBUTTON, WS_TABSTOP, true},
      {AnyId, "Static", "&Port:", 9, 33, 32, 8, SS_LEFT, 0, true},
      {AnyId, "Static", "&Baudrate:", 9, 50, 32, 8, SS_LEFT, 0, true},
      {IDC_PORT_LIST, "ComboBox", "", 47, 30, 58, ListHeight, CBS_DROPDOWN, WS_TABSTOP, true},
      {IDC_RATE_LIST, "ComboBox", "", 47, 49, 58, ListHeight, CBS_DROPDOWN, WS_TABSTOP, false},
      {AnyId, "Static", "", 21, 4, 121, 32, SS_BITMAP, 0, true}}},
    {"Flash Download Setup",
     190,
     95,
     DialogStyle,
     {{IDOK, "Button", "OK", 43, 74, 50, 14, BS_DEFPUSHBUTTON, WS_TABSTOP, true},
      {IDCANCEL, "Button", "Cancel", 97, 74, 50, 14, BS_PUSHBUTTON, WS_TABSTOP, true},
      {AnyId, "Button", "Download Function", 7, 7, 176, 63, BS_GROUPBOX, 0, true},
      {AnyId, "Static", "", 28, 28, 30, 30, SS_BITMAP, 0, true},
      {IDC_ERASE_FLASH, "Button", "Erase Flash", 81, 21, 53, 10, BS_AUTOCHECKBOX, WS_TABSTOP, true},
      {IDC_PROGRAM_FLASH, "Button", "Program Flash", 81, 36, 61, 10, BS_AUTOCHECKBOX, WS_TABSTOP,
       true},
      {IDC_VERIFY_FLASH, "Button", "Verify Flash", 81, 51, 52, 10, BS_AUTOCHECKBOX, WS_TABSTOP,
       true}}},
    {"Modeless Dialog",
     187,
     97,
     DialogStyle | WS_VISIBLE,
     {{AnyId, "Static", "A dummy modeless dialog with no functions !", 15, 44, 156, 8, SS_CENTER, 0,
       true}}},
};

HWND Control_Find(HWND dialog, const ExpectedControl &expected) {
    if (expected.Id != AnyId)
        return GetDlgItem(dialog, expected.Id);
    // AnyId is no real ID to ask GetDlgItem for, so the children are searched: a picture row takes
    // the first SS_BITMAP static, another row the first child with its text. The class is not
    // considered for a text match; Dialog_CheckLayout compares it afterwards.
    for (HWND child : Children(dialog)) {
        const bool picture = Class_Name(child) == "Static" &&
                             (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
        if (expected.IsPicture() ? picture : Window_Text(child) == expected.Text)
            return child;
    }
    return nullptr;
}

// Template units become pixels by the dialog font's base units, which the client size shows.
bool Dialog_CheckLayout(const std::string &caption) {
    const ExpectedDialog *expected = nullptr;
    for (const ExpectedDialog &dialog : Dialogs)
        if (caption == dialog.Caption)
            expected = &dialog;
    const HWND dialog = Dialog_Find(caption);
    if (!expected || !dialog)
        return Fail("no dialog \"" + caption + "\" to check");
    // A mismatch clears ok and the checks go on, so one run covers every difference in the dialog.
    bool ok = true;
    const DWORD style = GetWindowLongA(dialog, GWL_STYLE);
    if ((style & expected->Style) != expected->Style)
        ok = Fail("dialog style is " + Hex(style));
    RECT client;
    GetClientRect(dialog, &client);
    // Inverts pixels = units * base / 4 (or / 8 for heights), adding half the divisor to round.
    // For Target Setup, 134 units shown 201 pixels wide give (804 + 67) / 134 = 6.
    const int baseX = (client.right * 4 + expected->Width / 2) / expected->Width;
    const int baseY = (client.bottom * 8 + expected->Height / 2) / expected->Height;
    // One pixel of difference is allowed for rounding between dialog units and pixels.
    const auto closeTo = [](int shown, int wanted) { return std::abs(shown - wanted) <= 1; };
    // Scales the derived base units back to prove that they fit. A client 210 pixels wide would
    // also give 6 for 134 units, but 6 means 201 pixels, so the size is refused.
    if (!closeTo(client.right, MulDiv(expected->Width, baseX, 4)) ||
        !closeTo(client.bottom, MulDiv(expected->Height, baseY, 8)))
        ok = Fail("client area " + std::to_string(client.right) + " x " +
                  std::to_string(client.bottom) + " fits no base units");
    // The loop below looks only for controls the table names; an extra one shows up just in this
    // count.
    if (Children(dialog).size() != expected->Controls.size())
        ok = Fail("dialog has " + std::to_string(Children(dialog).size()) + " controls");

    for (const ExpectedControl &control : expected->Controls) {
        const std::string name = std::string("\"") + control.Text + "\" (" +
                                 std::to_string(control.Id) + ", " + control.ClassName + ") ";
        const HWND window = Control_Find(dialog, control);
        if (!window) {
            ok = Fail(name + "is missing");
            continue;
        }
        // Windows does not distinguish case in window class names, so the comparison ignores it.
        if (lstrcmpiA(Class_Name(window).c_str(), control.ClassName) != 0)
            ok = Fail(name + "is a " + Class_Name(window));
        if (!control.IsPicture() && control.Id == AnyId && Window_Text(window) != control.Text)
            ok = Fail(name + "says \"" + Window_Text(window) + "\"");
        const DWORD controlStyle = GetWindowLongA(window, GWL_STYLE);
        if ((controlStyle & Kind_Mask(control.ClassName)) != control.Kind ||
            (controlStyle & control.Flags) != control.Flags)
            ok = Fail(name + "has style " + Hex(controlStyle));
        if ((IsWindowEnabled(window) != FALSE) != control.Enabled)
            ok = Fail(name + (control.Enabled ? "is disabled" : "is enabled"));

        RECT place;
        GetWindowRect(window, &place);
        // Turns screen coordinates into the dialog's client coordinates, which the table's
        // positions refer to. A RECT is passed as its two corner points, hence the 2.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
        const bool picture = control.IsPicture();
        // With a baseX of 6, a label 32 units wide should be 48 pixels wide, whereas the 121 of
        // the Target Setup picture already is in pixels.
        const int width = picture ? control.Width : MulDiv(control.Width, baseX, 4);
        const int height = picture ? control.Height : MulDiv(control.Height, baseY, 8);
        // A Height equal to ListHeight means that the height is not compared; position and width
        // still are.
        if (!closeTo(place.left, MulDiv(control.X, baseX, 4)) ||
            !closeTo(place.top, MulDiv(control.Y, baseY, 8)) ||
            !closeTo(place.right - place.left, width) ||
            (control.Height != ListHeight && !closeTo(place.bottom - place.top, height)))
            ok = Fail(name + "at " + std::to_string(place.left) + "," + std::to_string(place.top) +
                      " " + std::to_string(place.right - place.left) + " x " +
                      std::to_string(place.bottom - place.top));
    }
    return ok;
}

// Asked in UTF-16: Wine carries only that form of the text across processes intact.
std::string List_Text(HWND list, int index) {
    // CB_GETLBTEXT is given no buffer size, so an entry and its terminator must fit into 64
    // characters. The buffer starts empty, so an index the list refuses reads as an empty text.
    wchar_t text[64] = L"";
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    // Narrows unit by unit, which keeps only plain ASCII such as "Com 24" intact.
    return std::string(text, text + wcslen(text));
}

bool TargetSetup_ExpectSelection(int port, int rate) {
    const HWND dialog = Dialog_Find("Target Setup");
    if (!dialog)
        return Fail("no Target Setup dialog");
    const HWND ports = GetDlgItem(dialog, IDC_PORT_LIST);
    const HWND rates = GetDlgItem(dialog, IDC_RATE_LIST);
    bool ok = true;
    // Indexes start at 0, so "Com 24" is entry 23 and selecting index 0 means "Com 1". Only the
    // number of entries and the two end texts are compared, not the entries between.
    const struct {
        HWND List;
        int Count;
        const char *First, *Last;
        int Selected;
    } lists[] = {{ports, 24, "Com 1", "Com 24", port}, {rates, 17, "300", "115200", rate}};
    for (const auto &list : lists) {
        const auto count = SendMessageA(list.List, CB_GETCOUNT, 0, 0);
        // The end texts are read only when the count is right, because Count - 1 might otherwise
        // lie outside the list.
        if (count != list.Count)
            ok = Fail("a list holds " + std::to_string(count) + " entries");
        else if (List_Text(list.List, 0) != list.First ||
                 List_Text(list.List, list.Count - 1) != list.Last)
            ok = Fail("a list runs from \"" + List_Text(list.List, 0) + "\" to \"" +
                      List_Text(list.List, list.Count - 1) + "\"");
        // A list with nothing selected answers CB_ERR, which is -1, the value the action takes for
        // none.
        const auto selected = SendMessageA(list.List, CB_GETCURSEL, 0, 0);
        if (selected != list.Selected)
            ok = Fail("a list selects " + std::to_string(selected) + ", not " +
                      std::to_string(list.Selected));
    }
    return ok;
}

// As the list tells its dialog when the user picks an entry.
bool TargetSetup_SelectPort(int index) {
    const HWND dialog = Dialog_Find("Target Setup");
    const HWND ports = dialog ? GetDlgItem(dialog, IDC_PORT_LIST) : nullptr;
    if (!ports)
        return Fail("no port list");
    // CB_SETCURSEL does not raise CBN_SELCHANGE, so the notification is posted separately. The
    // selection is sent first and is complete by then, so the dialog finds the new entry when it
    // handles the message.
    SendMessageA(ports, CB_SETCURSEL, index, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORT_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(ports));
    return true;
}

bool FlashSetup_ExpectBoxes(const std::string &pattern) {
    const HWND dialog = Dialog_Find("Flash Download Setup");
    if (!dialog)
        return Fail("no Flash Download Setup dialog");
    std::string shown;
    const int ids[] = {IDC_ERASE_FLASH, IDC_PROGRAM_FLASH, IDC_VERIFY_FLASH};
    // Each box keeps its own position: with Erase and Verify ticked, the loop adds 'E', '-' and
    // 'V', giving "E-V". The ids must stay in the order of the letters in "EPV".
    for (int i = 0; i < 3; ++i)
        shown += SendMessageA(GetDlgItem(dialog, ids[i]), BM_GETCHECK, 0, 0) == BST_CHECKED
                     ? "EPV"[i]
                     : '-';
    return shown == pattern || Fail("boxes show " + shown + ", not " + pattern);
}

bool FlashSetup_Click(int id) {
    const HWND dialog = Dialog_Find("Flash Download Setup");
    const HWND box = dialog ? GetDlgItem(dialog, id) : nullptr;
    if (!box)
        return Fail("no check box " + std::to_string(id));
    DWORD_PTR ignored;
    // BM_CLICK acts as a mouse click and notifies the dialog, which setting the check state would
    // not do. Sending waits until the click is handled, so a following expect-boxes sees its
    // effect, and the limit keeps a stuck dialog from hanging the run.
    return SendMessageTimeoutA(box, BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored) ||
           Fail("check box did not take the click");
}

bool Dialog_Press(const std::string &caption, const std::string &button) {
    const HWND dialog = Dialog_WaitShown(caption);
    if (!dialog)
        return Fail("no \"" + caption + "\" to press " + button + " in");
    // Any button name other than "OK" presses Cancel.
    const int id = button == "OK" ? IDOK : IDCANCEL;
    // Posted because handling the button may open another modal box, and a sent message would not
    // return until that box had closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    // Watches the handle, not the caption, so a new dialog with the same caption is not mistaken
    // for the old one staying open.
    return Wait_Until([&] { return !IsWindow(dialog); }) || Fail("\"" + caption + "\" stays open");
}

// Captions of the shown dialogs and boxes, to tell what came instead.
std::string Dialogs_Shown() {
    std::string captions;
    // Walks all top-level windows from the top of the Z order. Message boxes have the dialog class
    // too, so they are included.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
        if (IsWindowVisible(window) && Class_Name(window) == "#32770")
            captions += " \"" + Window_Text(window) + "\"";
    // Every caption brings its own leading space, and so does " none", to follow directly after
    // "shown:".
    return captions.empty() ? " none" : captions;
}

bool Box_Expect(const std::string &caption, const std::string &text, const std::string &buttons,
                const std::string &owner) {
    const HWND box = Dialog_WaitShown(caption);
    if (!box)
        return Fail("no message box \"" + caption + "\"; shown:" + Dialogs_Shown());
    bool ok = true;
    const std::string shown = Window_Text(GetDlgItem(box, MessageBoxTextId));
    if (shown != text)
        ok = Fail("message box says \"" + shown + "\"");
    // Any owner other than "host" demands a box without an owner.
    if (GetWindow(box, GW_OWNER) != (owner == "host" ? Host_Find() : nullptr))
        ok = Fail("message box is not owned by " + owner);
    const bool hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    // OK is required in either case; Cancel must be there exactly when "ok-cancel" is expected.
    if (!GetDlgItem(box, IDOK) || hasCancel != (buttons == "ok-cancel"))
        ok = Fail("message box does not offer " + buttons);
    return ok;
}

bool Dialog_ExpectPlace(const std::string &caption, const std::string &place) {
    const HWND dialog = Dialog_WaitShown(caption);
    if (!dialog)
        return Fail("no \"" + caption + "\"");
    RECT frame, workArea;
    GetWindowRect(dialog, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const std::string shown = std::to_string(frame.left) + "," + std::to_string(frame.top);
    if (place == "centred") {
        // Compares the sums of opposite edges, twice the centres, to avoid halving. A frame 201
        // wide in a work area from 0 to 1024 can stand at 411 or 412; the sums 1023 and 1025 are
        // both off by 1 and accepted.
        const int offX = frame.left + frame.right - workArea.left - workArea.right;
        const int offY = frame.top + frame.bottom - workArea.top - workArea.bottom;
        return (std::abs(offX) <= 1 && std::abs(offY) <= 1) || Fail("not centred but at " + shown);
    }
    // Compared as text, so the place has to be written as "10,20", without a space.
    return shown == place || Fail("at " + shown + ", not " + place);
}

bool Dialog_Move(const std::string &caption, int x, int y) {
    const HWND dialog = Dialog_Find(caption);
    if (!dialog)
        return Fail("no \"" + caption + "\" to move");
    // Size, Z order and activation are left alone, so the two zeros for the size have no effect.
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return Wait_Until([&] {
               RECT frame;
               GetWindowRect(dialog, &frame);
               return frame.left == x && frame.top == y;
           }) ||
           Fail("\"" + caption + "\" did not move");
}

bool Dialog_PrintRect(const std::string &caption) {
    const HWND dialog = Dialog_WaitShown(caption);
    if (!dialog)
        return Fail("no \"" + caption + "\"");
    RECT frame;
    GetWindowRect(dialog, &frame);
    // A frame from 300,200 to 511,390 prints as "211x190+300+200"; a negative position keeps its
    // sign after the plus, as in "+-5".
    std::printf("%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top, frame.left,
                frame.top);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &action = args[i];
        // Moves i on, so the loop continues after the arguments an action has taken. A missing
        // argument reads as an empty text, and through number as 0.
        const auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : ""; };
        // Base 0 accepts decimal, "0x1F4" for 500, and octal after a leading zero, so "010" is 8.
        const auto number = [&] { return std::strtol(next().c_str(), nullptr, 0); };
        bool ok = false;
        if (action == "wait-host") {
            ok = Wait_Until([] { return Host_Find() != nullptr; }) || Fail("no host window");
        } else if (action == "post") {
            const std::string request = next();
            WPARAM argument = 0;
            LPARAM value = 0;
            // Only these requests take a number from the command line; reading one for others
            // would swallow the next action. "poke 0x20 5" posts 32 as argument and 5 as value.
            if (request == "menu" || request == "peek" || request == "poke")
                argument = static_cast<WPARAM>(number());
            if (request == "poke")
                value = number();
            ok = Host_Post(request, argument, value);
        } else if (action == "result") {
            ok = Host_Result(next());
        } else if (action == "result-is-dialog") {
            const HWND dialog = Dialog_Find(next());
            // Window handles are the same in every process, so the one found here can be compared
            // with the one the host reports. The dialog must still exist at this point.
            ok = dialog ? Host_Result(Hex(reinterpret_cast<uintptr_t>(dialog)))
                        : Fail("no such dialog");
        } else if (action == "wait-dialog") {
            const std::string caption = next();
            ok = Dialog_WaitShown(caption) || Fail("no dialog \"" + caption + "\"");
        } else if (action == "check-layout") {
            ok = Dialog_CheckLayout(next());
        } else if (action == "expect-selection") {
            // Read in a statement of its own: C++ does not fix the order in which the arguments of
            // a call are evaluated, so two number() calls in one call could swap port and rate.
            const int port = number();
            ok = TargetSetup_ExpectSelection(port, number());
        } else if (action == "select-port") {
            ok = TargetSetup_SelectPort(number());
        } else if (action == "expect-boxes") {
            ok = FlashSetup_ExpectBoxes(next());
        } else if (action == "click-box") {
            ok = FlashSetup_Click(number());
        } else if (action == "press") {
            const std::string caption = next();
            ok = Dialog_Press(caption, next());
        } else if (action == "expect-box") {
            const std::string caption = next(), text = next(), buttons = next();
            ok = Box_Expect(caption, text, buttons, next());
        } else if (action == "expect-place") {
            const std::string caption = next();
            ok = Dialog_ExpectPlace(caption, next());
        } else if (action == "move") {
            const std::string caption = next();
            const int x = number();
            ok = Dialog_Move(caption, x, number());
        } else if (action == "expect-gone") {
            const std::string caption = next();
            // A hidden window still counts as present, because Dialog_Find does not look at
            // visibility.
            ok = Wait_Until([&] { return Dialog_Find(caption) == nullptr; }) ||
                 Fail("\"" + caption + "\" is still there");
        } else if (action == "print-rect") {
            ok = Dialog_PrintRect(next());
        } else {
            ok = Fail("unknown action " + action);
        }
        if (!ok) {
            std::fprintf(stderr, "action %s failed\n", action.c_str());
            return 1;
        }
    }
    return 0;
}
