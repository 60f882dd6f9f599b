/*
 * Shows a small fixed-size window in which the user picks a configuration file and starts the
 * registration or cancels. Show creates the window, whose first messages tie it to the form
 * object; from then on WindowProc hands messages to HandleMessage, which routes button clicks by
 * control id. The controls come from one table. ConfigFile links the steps: the edit box displays
 * it, the Open dialog replaces it and the registration receives it.
 */
#include "setup/form1.h"

#include "setup/registration.h"

#include <array>

namespace {

constexpr const char *ClassName = "TForm1";
constexpr const char *Caption = "ICE Drive Setup";
constexpr int ClientWidth = 475;
constexpr int ClientHeight = 237;
// Without a sizing border or maximize box the user cannot resize the form, which suits the fixed
// control positions below.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr COLORREF ChipLabelColour = RGB(0, 0, 255);

// The ids count up from 101, so IdEdit1 is 113 and IdButton2 is 116. They tie a table row to its
// window and its clicks, so each must stay unique.
enum ControlId : int {
    IdLabel1 = 101,
    IdLabel2,
    IdLabel3,
    IdLabel4,
    IdLabel5,
    IdLabel6,
    IdLabel7,
    IdLabel8,
    IdLabel9,
    IdLabel10,
    IdLabel11,
    IdLabel12,
    IdEdit1,
    IdOpen,
    IdButton1,
    IdButton2,
};

enum class ControlKind { Label, ChipLabel, Edit, Button };

// Positions and sizes are pixels within the client area.
struct ControlLayout {
    ControlId Id;
    ControlKind Kind;
    int Left, Top, Width, Height;
    const char *Text;
};

// In creation order, which is also the tab order.
constexpr std::array<ControlLayout, 16> Controls = {{
    {IdLabel1, ControlKind::Label, 19, 24, 264, 16, "The Setup support ICE Drive for :"},
    {IdLabel4, ControlKind::ChipLabel, 19, 47, 64, 16, "QB78K304"},
    {IdLabel5, ControlKind::ChipLabel, 115, 47, 64, 16, "QB73K302"},
    {IdLabel11, ControlKind::ChipLabel, 203, 46, 72, 16, "QB73K302R"},
    {IdLabel2, ControlKind::ChipLabel, 19, 69, 64, 16, "QB73K301"},
    {IdLabel6, ControlKind::ChipLabel, 115, 69, 64, 16, "QB73K303"},
    {IdLabel12, ControlKind::ChipLabel, 203, 68, 72, 16, "QB73K301R"},
    {IdLabel7, ControlKind::ChipLabel, 19, 91, 64, 16, "QB73K307"},
    {IdLabel8, ControlKind::ChipLabel, 115, 91, 64, 16, "QB78K305"},
    {IdLabel9, ControlKind::ChipLabel, 19, 113, 64, 16, "QB78K302"},
    {IdLabel10, ControlKind::ChipLabel, 115, 113, 64, 16, "QB78K306"},
    {IdLabel3, ControlKind::Label, 21, 145, 440, 16,
     "Please choose correct operation .\\Keil\\TOOL.INI folder."},
    {IdEdit1, ControlKind::Edit, 23, 167, 254, 21, "C:\\Keil\\TOOLS.INI"},
    {IdOpen, ControlKind::Button, 313, 167, 40, 25, "Open"},
    {IdButton1, ControlKind::Button, 24, 203, 118, 25, "Load Keil C Tool.ini"},
    {IdButton2, ControlKind::Button, 236, 203, 118, 25, "Cancel"},
}};

// A window whose id is not in the table counts as no chip label and keeps the default colours.
bool IsChipLabel(HWND control) {
    const int id = GetDlgCtrlID(control);
    for (const ControlLayout &layout : Controls)
        if (layout.Id == id)
            return layout.Kind == ControlKind::ChipLabel;
    return false;
}

HFONT Font_Create(const char *face, int pixelHeight, BYTE charset, bool underline) {
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell. The caller must delete the font.
    return CreateFontA(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, charset,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

std::string Window_Text(HWND window) {
    // The extra place takes the terminating zero that GetWindowTextA writes, and the resize drops
    // it again: for "C:\Keil\TOOLS.INI" the buffer holds 18 characters and the result 17.
    std::string text(GetWindowTextLengthA(window) + 1, '\0');
    text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
    return text;
}

} // namespace

TForm1::TForm1(HINSTANCE instance)
    : Instance(instance), FormFont(Font_Create("Tahoma", 11, DEFAULT_CHARSET, false)),
      LabelFont(Font_Create("Fixedsys", 16, CHINESEBIG5_CHARSET, false)),
      ChipLabelFont(Font_Create("Fixedsys", 16, CHINESEBIG5_CHARSET, true)) {}

TForm1::~TForm1() {
    // The window goes before the fonts because its controls still use them. If WM_DESTROY has
    // already run, Window is null and only the fonts are left to delete.
    if (Window)
        DestroyWindow(Window);
    DeleteObject(FormFont);
    DeleteObject(LabelFont);
    DeleteObject(ChipLabelFont);
}

bool TForm1::Show(int showCommand) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = Instance;
    windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassExA(&windowClass))
        return false;

    RECT frame{0, 0, ClientWidth, ClientHeight};
    // Grows the rectangle outwards from the client size, so left and top can turn negative; the
    // window size therefore has to be taken as a difference.
    AdjustWindowRectEx(&frame, FormStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // The last argument comes back in WM_NCCREATE, where Window is set. That happens inside this
    // call, so the result only needs a test for failure.
    if (!CreateWindowExA(0, ClassName, Caption, FormStyle, left, top, width, height, nullptr,
                         nullptr, Instance, this))
        return false;
    CreateControls();
    ShowWindow(Window, showCommand);
    // Keyboard users start on the first button, as the tab order has them.
    SetFocus(GetNextDlgTabItem(Window, nullptr, FALSE));
    UpdateWindow(Window);
    return true;
}

void TForm1::CreateControls() {
    for (const ControlLayout &layout : Controls) {
        const char *windowClass = "STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD extendedStyle = 0;
        HFONT font = LabelFont;
        // The values set above are those of a plain label; each other kind changes only what
        // differs.
        switch (layout.Kind) {
        case ControlKind::Label:
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::ChipLabel:
            style |= SS_LEFT | SS_NOPREFIX;
            font = ChipLabelFont;
            break;
        case ControlKind::Edit:
            // Disabled: the name changes only through the Open dialog.
            windowClass = "EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_DISABLED;
            extendedStyle = WS_EX_CLIENTEDGE;
            font = FormFont;
            break;
        case ControlKind::Button:
            windowClass = "BUTTON";
            // Only buttons are tab stops, so Tab moves through Open, Button1 and Button2 in table
            // order.
            style |= BS_PUSHBUTTON | WS_TABSTOP;
            font = FormFont;
            break;
        }
        // For a child window the menu argument carries the control id, which WM_COMMAND and
        // GetDlgCtrlID later report.
        const HWND control = CreateWindowExA(
            extendedStyle, windowClass, layout.Text, style, layout.Left, layout.Top, layout.Width,
            layout.Height, Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.Id)),
            Instance, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (layout.Id == IdEdit1)
            Edit1 = control;
    }
    // Replaces the table's text, so the box shows the very path that Button1Click will pass on.
    SetWindowTextA(Edit1, ConfigFile.c_str());
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Binds the form to its window before HandleMessage can need it. Messages that arrive before
    // this one, or after WM_DESTROY has cleared the pointer, find no form and get the default
    // handling.
    if (message == WM_NCCREATE) {
        auto *form =
            static_cast<TForm1 *>(reinterpret_cast<CREATESTRUCTA *>(lParam)->lpCreateParams);
        form->Window = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<TForm1 *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcA(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IdOpen:
                OpenClick();
                return 0;
            case IdButton1:
                Button1Click();
                return 0;
            case IdButton2:
                Button2Click();
                return 0;
            }
        }
        break;
    case WM_CTLCOLORSTATIC:
        return ColourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    // Answered here without the default handling, which would destroy the window itself.
    case WM_CLOSE:
        FormClose();
        return 0;
    case WM_DESTROY:
        // The pointer is cleared while Window still holds the handle. Nulling Window afterwards
        // keeps the destructor from destroying it a second time.
        SetWindowLongPtrA(Window, GWLP_USERDATA, 0);
        Window = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(Window, message, wParam, lParam);
}

LRESULT TForm1::ColourStatic(HDC dc, HWND control) {
    // The disabled edit box asks here too; only the chip labels differ from the default.
    if (!IsChipLabel(control))
        return DefWindowProcA(Window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(control));
    // Text background and returned brush use the same face colour, so the label blends into the
    // form. The brush belongs to the system and must not be deleted.
    SetTextColor(dc, ChipLabelColour);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Takes the same path as the title bar's close button. SendMessageA returns only after the message
// is handled, so callers must not use Window afterwards.
void TForm1::Close() { SendMessageA(Window, WM_CLOSE, 0, 0); }

void TForm1::OpenClick() {
    // A cancelled dialog leaves both the box and ConfigFile unchanged.
    if (!OpenDialog1.Execute(Window))
        return;
    SetWindowTextA(Edit1, OpenDialog1.FileName().c_str());
    // Read back from the box, so the stored path is exactly what the user sees.
    ConfigFile = Window_Text(Edit1);
}

void TForm1::Button1Click() {
    // Runs before Close because it is given the form's window, which must still exist.
    Reg_Register(Window, ConfigFile);
    Close();
}

// Leaves without registering; a path chosen earlier is simply dropped.
void TForm1::Button2Click() { Close(); }

// The form is the program's only one: destroying it ends the message loop.
void TForm1::FormClose() { DestroyWindow(Window); }
