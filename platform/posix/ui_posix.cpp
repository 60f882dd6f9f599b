#include "platform/ui.h"

#include <cstdio>

namespace platform {

// No windows here, so no owner either.
void Ui_SetMessageBoxOwner(WindowHandle /*owner*/) {}

// A box becomes a line on stderr and is answered with OK.
int Ui_SystemMessageBox(const char *caption, const char *text, unsigned /*style*/) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return 1;
}

} // namespace platform
