// The same measurement from a Windows program through Serlink.dll bound by file name;
// run under wine64 against `ptyprobe --baud 115200` on the COM port given as argument.
#include "exchange_timer.h"

#include <windows.h>

#include <cstdlib>

int main(int argc, char **argv) {
    HMODULE library = LoadLibraryA("Serlink.dll");
    if (!library || argc < 2)
        return 2;
    auto symbol = [library](const char *name) {
        return reinterpret_cast<void *>(GetProcAddress(library, name));
    };
    auto openPort = reinterpret_cast<bool (*)(int, int)>(symbol("Open_Port"));
    auto closePort = reinterpret_cast<bool (*)()>(symbol("Close_Port"));
    auto command = reinterpret_cast<linkbench::CommandFn>(symbol("Uart_ICE_Command"));
    if (!openPort || !closePort || !command || !openPort(std::atoi(argv[1]), linkbench::Baud))
        return 1;
    linkbench::Figures figures = linkbench::timeExchanges(command);
    closePort();
    return linkbench::report("wine64, one 6+6-byte exchange of the x86-64 build", figures, 1.8);
}
