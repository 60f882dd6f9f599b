#include "setup/open_dialog.h"

#include <commdlg.h>

#include <algorithm>

OpenFileDialog::OpenFileDialog(const std::string &filter) : Filter(filter) {
    // The dialog wants NUL-separated pairs ending in a double NUL; c_str() adds the last one.
    std::ranges::replace(Filter, '|', '\0');
    Filter.push_back('\0');
}

bool OpenFileDialog::Execute(HWND owner) {
    char path[MAX_PATH] = "";
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = Filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&request))
        return false;
    Chosen = path;
    return true;
}
