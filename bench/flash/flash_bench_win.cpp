// The 8 KB download of the x86-64 Windows build under wine64, through the link library
// loaded as the IDE loads it, on the COM port given as argument, mapped to qbsim pacing
// its line at 115200 baud. The library's marks cannot be read from here: each exchange is
// timed from the call alone.
#include "exchange_recorder.h"
#include "flash_download.h"

#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 2 || !Link_Bind(Link_FileName))
        return 1;
    const LinkEntryPoints library = Link_Entry();
    Recorder_Install(library, nullptr);
    return FlashDownload_Run(std::atoi(argv[1]), "wine64 flash download", "x86-64 under wine64",
                             1.5)
               ? 0
               : 1;
}
