#include "host/progress_bar.h"

#include <cstdio>
#include <io.h>

bool Terminal_Is(FILE *stream) { return _isatty(_fileno(stream)) != 0; }
