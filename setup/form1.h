#pragma once

#include "setup/open_dialog.h"

#include <windows.h>

#include <string>

// The program's only window: the chip list, the configuration file name and three buttons.
class TForm1 {
  public:
    explicit TForm1(HINSTANCE instance);
    ~TForm1();
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // Creates the window centred on the screen and shows it; false when Windows refused.
    bool Show(int showCommand);
    HWND Handle() const { return Window; }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    LRESULT ColourStatic(HDC dc, HWND control);
    void Close();

    void OpenClick();
    void Button1Click();
    void Button2Click();
    void FormClose();

    HINSTANCE Instance;
    HWND Window = nullptr;
    HWND Edit1 = nullptr;
    HFONT FormFont;
    HFONT LabelFont;
    HFONT ChipLabelFont;
    OpenFileDialog OpenDialog1{"INI File|*.INI"};
    std::string ConfigFile = "C:\\Keil\\TOOLS.INI";
};
