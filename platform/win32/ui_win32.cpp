#include <windows.h>

namespace platform {

int Ui_SystemMessageBox(const char *caption, const char *text, unsigned style) {
    return MessageBoxA(nullptr, text, caption, style);
}

} // namespace platform
