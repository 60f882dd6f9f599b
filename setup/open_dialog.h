#pragma once

#include <windows.h>

#include <string>

// The common file-open dialog, configured the way the form's designer sets it up.
class OpenFileDialog {
  public:
    // `filter` pairs captions and patterns separated by '|', e.g. "INI File|*.INI".
    explicit OpenFileDialog(const std::string &filter);

    // Shows the dialog; true when the user confirmed a file, whose full path is then FileName().
    bool Execute(HWND owner);
    const std::string &FileName() const { return Chosen; }

  private:
    std::string Filter;
    std::string Chosen;
};
