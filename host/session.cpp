/*
 * Runs prepared commands against the driver in one session and turns the outcome into an exit
 * status. Session_Run takes the commands from the prompt, standard input or the command line; a
 * line of input is split and parsed, and both routes then go through RunList, Run and runAction.
 * The connection is made by the first command that needs the target. Once broken_ is set, Run
 * refuses further commands and the reading of lines stops.
 */
#include "host/session.h"

#include "host/connect_failure.h"
#include "host/interrupt.h"
#include "host/line_input.h"
#include "host/output.h"
#include "host/output_level.h"
#include "host/progress_bar.h"
#include "host/prompt.h"
#include "host/result_fields.h"
#include "host/serial_ports.h"
#include "host/terminal.h"
#include "host/words.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Driver and options are kept by reference, so both must outlive the session.
Session::Session(const DriverEntryPoints &driver, const HostOptions &options)
    : driver_(driver), options_(options) {}

bool Session::connect() { return connect(options_.Options); }

bool Session::ConnectWithOptions(int32_t downloadOptions) {
    End();
    if (connect(downloadOptions))
        return true;
    // The connect itself doesn't set this; its two callers do, here and in runAction.
    broken_ = true;
    return false;
}

bool Session::connect(int32_t downloadOptions) {
    if (!host_.HasWindow()) {
        Output_Error("cannot create the host window");
        return false;
    }
    char optionText[64];
    // Port 3, 115200 baud and options 0 give "-S3 -B115200 -O0". Three 32-bit numbers at their
    // longest still fit the 64 bytes.
    std::snprintf(optionText, sizeof optionText, "-S%d -B%d -O%d", static_cast<int>(options_.Port),
                  static_cast<int>(options_.Baud), static_cast<int>(downloadOptions));
    host_.SetOptionText(optionText);
    host_.Bind(driver_);
    host_.SetRunTimeout(options_.Timeout);
    // Set before the connect is tried, so that End also sends the end of session after a failed
    // one.
    bound_ = true;
    // Must come before AG_Init, or the link would not see which device stands behind the COM
    // number.
    SerialPort_Bind(options_.Port, options_.Device);
    Output_SessionLine("connecting: %s\n", optionText);
    connected_ = driver_.AG_Init(AgInit_Connect, nullptr) == 0;
    if (!connected_)
        Output_Error("connect failed: %s",
                     ConnectFailure_Reason(options_.Port, SerialPort_Device(options_.Port),
                                           !host_.ProbeSilent())
                         .c_str());
    return connected_;
}

bool Session::Run(const PreparedCommand &command) {
    // A refused command returns before its result is begun, so it leaves none in the output.
    if (broken_ || Interrupt_QuitRequested())
        return false;
    Output_BeginCommand(command.Row->Word, command.Words);
    const bool succeeded = runAction(command);
    Output_EndCommand(succeeded, host_.TimedOut());
    return succeeded;
}

bool Session::runAction(const PreparedCommand &command) {
    // The host outlives the command, so an earlier time-out would otherwise fail this one too.
    // timedOut_ in contrast stays set, for the exit status.
    host_.ForgetTimeOut();
    if (command.Row->NeedsTarget && !connected_ && !connect()) {
        broken_ = true;
        return false;
    }
    bool succeeded = command.Action(*this);
    // A time-out fails the command whatever its action returned, but leaves the session usable for
    // the next one.
    if (host_.TimedOut()) {
        Output_Error("%s: stopped after the %u s time-out", command.Row->Word,
                     static_cast<unsigned>(options_.Timeout));
        timedOut_ = true;
        succeeded = false;
    }
    // Checked last and also after a time-out, so both messages can appear for one command. Unlike
    // a time-out, silence ends the session.
    if (host_.ProbeSilent()) {
        Output_Error("%s: the probe on COM%d (%s) did not answer", command.Row->Word,
                     static_cast<int>(options_.Port), SerialPort_Device(options_.Port).c_str());
        broken_ = true;
        return false;
    }
    return succeeded;
}

bool Session::RunList(const std::vector<PreparedCommand> &commands) {
    bool succeeded = true;
    for (const PreparedCommand &command : commands) {
        if (Run(command))
            continue;
        succeeded = false;
        // When the session keeps going after it broke, the remaining commands are still visited,
        // but Run refuses each at once.
        if (!KeepGoing())
            break;
    }
    return succeeded;
}

bool Session::LoadSymbols(const std::string &cdbFile, const std::string &hexFile) {
    std::string error;
    std::unique_ptr<Program> program = Program_Load(cdbFile, hexFile, options_.SourceDirs, &error);
    if (!program) {
        Output_Error("symbols: %s", error.c_str());
        return false;
    }
    // Replaced only after a successful load, which keeps the old records on failure. Pointers
    // taken from Symbols() before this no longer hold.
    program_ = std::move(program);
    // The name belonged to the program just replaced.
    currentFile_.clear();
    Prompt_SetNames(Program_Names(*program_));
    Output_SessionLine("symbols from %s%s%s\n", cdbFile.c_str(),
                       program_->HexFile.empty() ? "" : ", code from ", program_->HexFile.c_str());
    Result_Set("symbolFile", cdbFile);
    if (!program_->HexFile.empty())
        Result_Set("hexFile", program_->HexFile);
    return true;
}

void Session::End() {
    // Also after a failed connect, as the debugger host ends every session it began.
    if (!bound_)
        return;
    driver_.AG_Init(AgInit_EndSession, nullptr);
    host_.PumpMessages();
    Output_SessionLine("option text: %s\n", host_.OptionText().c_str());
    // Makes a second End do nothing, and lets the next command that needs the target connect
    // again.
    bound_ = connected_ = false;
}

namespace {

// One command line of standard input; false when it was not understood or failed.
bool runLine(Session &session, const std::string &line) {
    std::vector<std::string> words;
    std::string error;
    std::vector<PreparedCommand> commands;
    // The whole line is parsed before any of it runs: an error in its last command keeps the first
    // from running too.
    if (!Words_Split(line, &words, &error) || !Command_ParseList(words, 0, &commands, &error)) {
        Output_Error("%s", error.c_str());
        return false;
    }
    return session.RunList(commands);
}

} // namespace

namespace {

// Lines until the input ends; false when one failed. The first failure ends a script
// unless the session keeps going; at the prompt the user decides.
bool runLines(Session &session, const HostOptions &options, bool interactive) {
    bool succeeded = true;
    std::string line;
    // Broken is tested first, so no further line is taken from the input once nothing can run.
    while (!session.Broken() && LineInput_Next(&line)) {
        // A result names its command and arguments: JSON needs no echo.
        if (options.Echo && !Output_IsJson()) {
            std::printf("> %s\n", line.c_str());
            std::fflush(stdout);
        }
        if (runLine(session, line))
            continue;
        succeeded = false;
        if (!interactive && !session.KeepGoing())
            break; // as a shell's set -e and a debugger's batch mode stop
    }
    // Failures at the prompt were already shown to the user and don't count towards the exit
    // status.
    return succeeded || interactive;
}

// The link writes icelog.txt into the current folder.
bool enterLogFolder(const std::string &folder) {
    // The current folder belongs to the whole process: relative paths opened after this start from
    // the new one.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error)
        std::filesystem::current_path(folder, error);
    if (!error)
        return true;
    Output_Error("--log-dir %s: %s", folder.c_str(), error.message().c_str());
    return false;
}

} // namespace

int Session_Run(const DriverEntryPoints &driver, const HostOptions &options) {
    OutputLevel_Set(options.Output);
    if (!options.LogDir.empty() && !enterLogFolder(options.LogDir))
        return 1;
    Session session(driver, options);
    // Nothing is bound yet at this point, so returning without End leaves no session open.
    if (!options.SymbolFile.empty() && !session.LoadSymbols(options.SymbolFile))
        return 1;
    bool succeeded = true;
    // Output sent to a file or pipe also rules out the prompt; the command list is then run, even
    // if it is empty.
    const bool interactive =
        !options.FromInput && !options.CommandsGiven && Terminal_Is(stdin) && Terminal_Is(stdout);
    if (interactive) {
        Prompt_Begin();
        LineInput_StartPrompt("(qbhost) ");
        succeeded = runLines(session, options, true);
        std::printf("\n");
        Prompt_End();
    } else if (options.FromInput) {
        LineInput_Start();
        succeeded = runLines(session, options, false);
    } else {
        succeeded = session.RunList(options.Commands);
    }
    if (Interrupt_QuitRequested())
        Output_Error("interrupted");
    // The session has no destructor that does this, so it must be ended here before any status is
    // returned.
    session.End();
    // The order sets the priority: an interrupt gives 130 even after a time-out, and a time-out
    // gives 3 although its command also failed.
    if (Interrupt_QuitRequested())
        return ExitStatus_Interrupted;
    if (session.TimedOut())
        return ExitStatus_TimedOut;
    // Broken is asked separately because the prompt reports success even when its session broke.
    return succeeded && !session.Broken() ? 0 : 1;
}
