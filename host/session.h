// One debug session of qbhost: bind, connect when a command first needs the target, run
// the commands, end the session.
#pragma once

#include "host/command_line.h"
#include "host/driver_library.h"
#include "host/host_side.h"
#include "host/source/program.h"

#include <memory>
#include <string>

class Session {
  public:
    Session(const DriverEntryPoints &driver, const HostOptions &options);
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const DriverEntryPoints &Driver() const { return driver_; }
    HostSide &Host() { return host_; }
    const HostOptions &Options() const { return options_; }
    // False once an exchange of the current command went unanswered: the command then
    // shows nothing it did not receive, and fails.
    bool Answered() const { return !host_.ProbeSilent(); }

    // Runs one command, connecting first when it needs the target; false when it failed.
    bool Run(const PreparedCommand &command);
    // Runs the commands in order; the first that fails ends the list unless the session
    // keeps going. False when any failed.
    bool RunList(const std::vector<PreparedCommand> &commands);
    bool KeepGoing() const { return options_.KeepGoing; }
    // True once a go ran out of its time-out.
    bool TimedOut() const { return timedOut_; }
    // True once nothing more can run: the connect failed or the probe fell silent.
    bool Broken() const { return broken_; }
    // Ends the debug session and releases the link.
    void End();

    // Ends the session under way, if any, and connects with these download options instead
    // of the command line's; false (and the session broken) when the connect failed.
    bool ConnectWithOptions(int32_t downloadOptions);
    // The debug records of the program on the target, or null.
    const Program *Symbols() const { return program_.get(); }
    // Reads FILE.cdb (and the image beside it, or hexFile); says so, or why not, and
    // keeps the records loaded before when it fails.
    bool LoadSymbols(const std::string &cdbFile, const std::string &hexFile = {});
    // The file a bare line number names: the one last stopped in or listed.
    std::string &CurrentFile() { return currentFile_; }
    // Numbers the values print shows, as gdb's $1, $2.
    int NextValueNumber() { return ++valueCount_; }
    // True the first time a source-level step found no line record, so that it says so once.
    bool FirstLinelessStep() { return !linelessStepSaid_ && (linelessStepSaid_ = true); }

  private:
    // The command's own course inside its result: connect, action, time-out, silent probe.
    bool runAction(const PreparedCommand &command);
    bool connect();
    bool connect(int32_t downloadOptions);

    const DriverEntryPoints &driver_;
    const HostOptions &options_;
    HostSide host_;
    bool bound_ = false;
    bool connected_ = false;
    bool broken_ = false;
    bool timedOut_ = false;
    std::unique_ptr<Program> program_;
    std::string currentFile_;
    int valueCount_ = 0;
    bool linelessStepSaid_ = false;
};

// The exit status after a Ctrl-C that ended qbhost, as a shell reports it.
constexpr int ExitStatus_Interrupted = 130;
// The exit status when a go ran out of its time-out.
constexpr int ExitStatus_TimedOut = 3;

// Runs the commands of the command line, or of standard input, in one session. Exit
// status: 0 when every command succeeded, 1 otherwise.
int Session_Run(const DriverEntryPoints &driver, const HostOptions &options);
