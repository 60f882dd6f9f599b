#include "host/session.h"

#include "host/interrupt.h"
#include "host/line_input.h"
#include "host/words.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The device behind the port, as the link opens it.
std::string portDevice(int port) {
#if defined(_WIN32)
    return "\\\\.\\COM" + std::to_string(port);
#else
    const char *named = std::getenv(("SERLINK_COM" + std::to_string(port)).c_str());
    return named && *named ? named : "/dev/ttyS" + std::to_string(port - 1);
#endif
}

} // namespace

Session::Session(const DriverEntryPoints &driver, const HostOptions &options)
    : driver_(driver), options_(options) {}

bool Session::connect() {
    if (!host_.HasWindow()) {
        std::fprintf(stderr, "qbhost: cannot create the host window\n");
        return false;
    }
    char optionText[64];
    std::snprintf(optionText, sizeof optionText, "-S%d -B%d -O%d", static_cast<int>(options_.Port),
                  static_cast<int>(options_.Baud), static_cast<int>(options_.Options));
    host_.SetOptionText(optionText);
    host_.Bind(driver_);
    bound_ = true;
    std::printf("connecting: %s\n", optionText);
    std::fflush(stdout);
    connected_ = driver_.AG_Init(AgInit_Connect, nullptr) == 0;
    if (!connected_)
        std::fprintf(stderr, "qbhost: connect failed\n");
    return connected_;
}

bool Session::Run(const PreparedCommand &command) {
    if (broken_ || Interrupt_QuitRequested())
        return false;
    if (command.Row->NeedsTarget && !connected_ && !connect()) {
        broken_ = true;
        return false;
    }
    const bool succeeded = command.Action(*this);
    std::fflush(stdout);
    if (host_.ProbeSilent()) {
        std::fprintf(stderr, "qbhost: %s: the probe on COM%d (%s) did not answer\n",
                     command.Row->Word, static_cast<int>(options_.Port),
                     portDevice(options_.Port).c_str());
        broken_ = true;
        return false;
    }
    return succeeded;
}

bool Session::LoadSymbols(const std::string &cdbFile, const std::string &hexFile) {
    std::string error;
    std::unique_ptr<Program> program = Program_Load(cdbFile, hexFile, options_.SourceDirs, &error);
    if (!program) {
        std::fprintf(stderr, "qbhost: symbols: %s\n", error.c_str());
        return false;
    }
    program_ = std::move(program);
    currentFile_.clear();
    std::printf("symbols from %s%s%s\n", cdbFile.c_str(),
                program_->HexFile.empty() ? "" : ", code from ", program_->HexFile.c_str());
    return true;
}

void Session::End() {
    // Also after a failed connect, as the debugger host ends every session it began.
    if (!bound_)
        return;
    driver_.AG_Init(AgInit_EndSession, nullptr);
    host_.PumpMessages();
    std::printf("option text: %s\n", host_.OptionText().c_str());
    std::fflush(stdout);
    bound_ = connected_ = false;
}

namespace {

// One command line of standard input; false when it was not understood or failed.
bool runLine(Session &session, const std::string &line) {
    std::vector<std::string> words;
    std::string error;
    std::vector<PreparedCommand> commands;
    if (!Words_Split(line, &words, &error) || !Command_ParseList(words, 0, &commands, &error)) {
        std::fprintf(stderr, "qbhost: %s\n", error.c_str());
        return false;
    }
    bool succeeded = true;
    for (const PreparedCommand &command : commands)
        succeeded = session.Run(command) && succeeded;
    return succeeded;
}

} // namespace

int Session_Run(const DriverEntryPoints &driver, const HostOptions &options) {
    Session session(driver, options);
    if (!options.SymbolFile.empty() && !session.LoadSymbols(options.SymbolFile))
        return 1;
    bool succeeded = true;
    if (options.FromInput) {
        LineInput_Start();
        std::string line;
        while (!session.Broken() && LineInput_Next(&line)) {
            if (options.Echo) {
                std::printf("> %s\n", line.c_str());
                std::fflush(stdout);
            }
            succeeded = runLine(session, line) && succeeded;
        }
    } else {
        for (const PreparedCommand &command : options.Commands)
            succeeded = session.Run(command) && succeeded;
    }
    if (Interrupt_QuitRequested())
        std::fprintf(stderr, "qbhost: interrupted\n");
    session.End();
    if (Interrupt_QuitRequested())
        return ExitStatus_Interrupted;
    return succeeded && !session.Broken() ? 0 : 1;
}
