// The exchange breakdown of the Windows build, run under wine64 against
// `ptyprobe --baud 115200` on the COM port given as argument. The link is linked in rather
// than loaded, so that its marks can be read; its threads, events and port calls are the same.
#include "breakdown.h"

#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 2 || !Open_Port(std::atoi(argv[1]), breakdown::Baud))
        return 1;
    const bool ran = breakdown::run("x86-64 under wine64");
    Close_Port();
    return ran ? 0 : 1;
}
