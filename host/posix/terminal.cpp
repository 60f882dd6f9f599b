/*
 * Tells whether a stream is a terminal and how wide it is; 0 columns means unknown.
 */
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool Terminal_Is(FILE *stream) { return isatty(fileno(stream)) == 1; }

size_t Terminal_Columns(FILE *stream) {
    winsize size{};
    if (!Terminal_Is(stream) || ioctl(fileno(stream), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}
