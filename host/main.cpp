// qbhost: plays the debugger host's side of the driver interface from a command line.
#include "host/command_line.h"
#include "host/dap/dap_main.h"
#include "host/driver_library.h"
#include "host/interrupt.h"
#include "host/output.h"
#include "host/session.h"
#include "platform/ui.h"

#include <cstdio>

namespace {

// The driver's message boxes become lines on stderr, answered with OK.
int printMessageBox(const char *caption, const char *text, unsigned /*style*/) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    std::fflush(stderr);
    return platform::MsgBox_AnswerOk;
}

} // namespace

int main(int argc, char **argv) {
    Interrupt_StartWatcher();
    platform::Ui_SetMessageSink(printMessageBox);
    if (argc > 1 && std::string(argv[1]) == "dap")
        return Dap_Main(std::vector<std::string>(argv + 2, argv + argc));
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    HostOptions options;
    std::string error;
    if (!CommandLine_Parse(arguments, &options, &error)) {
        Output_SetJson(CommandLine_AsksForJson(arguments));
        Output_Error("%s", error.c_str());
        std::fprintf(stderr, "(qbhost --help lists the commands)\n");
        return 2;
    }
    Output_SetJson(options.Json);
    if (options.ShowHelp) {
        std::fputs(CommandLine_Usage().c_str(), stdout);
        return 0;
    }
    if (options.ShowVersion) {
        std::printf("qbhost %s (QB73K302 kit)\n", QB_KIT_VERSION);
        return 0;
    }
    const std::string driverFile =
        options.DriverFile.empty() ? DriverLibrary_DefaultFile : options.DriverFile;
    DriverEntryPoints driver{};
    platform::Lib *library = DriverLibrary_Load(driverFile, &driver, &error);
    if (!library) {
        Output_Error("%s", error.c_str());
        return 1;
    }
    // Also the boxes of the link library that the driver loads at connect.
    platform::Ui_CaptureLibraryMessageBoxes(reinterpret_cast<const void *>(driver.AG_Init));
    const int status = Session_Run(driver, options);
    platform::Lib_Free(library);
    return status;
}
