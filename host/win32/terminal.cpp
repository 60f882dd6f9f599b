/*
 * Answers from the console behind a stream's file descriptor, so output redirected to a file has
 * width 0.
 */
#include "host/terminal.h"

#include <io.h>
#include <windows.h>

bool Terminal_Is(FILE *stream) { return _isatty(_fileno(stream)) != 0; }

size_t Terminal_Columns(FILE *stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!Terminal_Is(stream) || !GetConsoleScreenBufferInfo(console, &info))
        return 0;
    // Both edges are inclusive: 0 to 119 is 120 columns.
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}
