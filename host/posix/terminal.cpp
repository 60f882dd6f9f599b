#include "host/progress_bar.h"

#include <cstdio>
#include <unistd.h>

bool Terminal_Is(FILE *stream) { return isatty(fileno(stream)) == 1; }
