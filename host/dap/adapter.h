// qbhost as a debug adapter: each request of the protocol done through the same session,
// source-level modules and commands as qbhost's command line, so that both share one
// implementation of every operation. Requests run one at a time on the thread that owns the
// session; a pause comes through the interrupt module from the thread that reads them.
#pragma once

#include "host/command_line.h"
#include "host/dap/protocol.h"
#include "host/session.h"
#include "host/source/stepping.h"
#include "host/source/target.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dap {

// The source object of a file named by its debug records, with its path when found.
Json Adapter_Source(const Program &program, const std::string &file);

class Adapter {
  public:
    Adapter(const DriverEntryPoints &driver, Protocol &protocol);
    ~Adapter();
    Adapter(const Adapter &) = delete;
    Adapter &operator=(const Adapter &) = delete;

    void AddHandlers(RequestTable &table);
    // Called before each request is handled.
    void BeginRequest(const std::string &command);
    // True once the editor disconnected.
    bool Ended() const { return ended_; }
    // What was printed since the last call, as output events; any thread may call it.
    void SendPrinted();
    // The editor went away without a disconnect: the probe is released all the same.
    void End();

  private:
    // A breakpoint as the editor asked for it, and what became of it.
    struct Breakpoint {
        int Id = 0;
        std::string Kind; // "source", "function" or "instruction"
        std::string Path;
        int Line = 0;
        std::string Name; // function or instruction reference
        uint32_t HitCount = 1;
        std::optional<uint16_t> Address;
        bool Verified = false;
        std::string Message;
    };
    enum class Start { Running, Entry, Main, Attached };

    // adapter_session.cpp
    void initialize(const Json &request);
    void launch(const Json &request, bool attach);
    void configurationDone(const Json &request);
    void disconnect(const Json &request, bool terminate);
    bool requireStopped(const Json &request);
    std::string takeErrors();
    void sendProbeSilent();

    // adapter_breakpoints.cpp
    void setSourceBreakpoints(const Json &request);
    void setNamedBreakpoints(const Json &request, const std::string &kind);
    // The breakpoints of kind (and path) out of the list: a request replaces them all.
    std::vector<Breakpoint> takeBreakpoints(const std::string &kind, const std::string &path);
    // Lists the editor's breakpoint, keeping the id of the previous one that is the same, with
    // the reason the driver cannot take it as asked; answers its id.
    int addBreakpoint(Breakpoint breakpoint, const Json &wanted,
                      const std::vector<Breakpoint> &previous,
                      const std::function<bool(const Breakpoint &)> &same);
    void respondBreakpoints(const Json &request, const std::vector<int> &ids);
    Breakpoint resolve(Breakpoint breakpoint);
    // Sets the driver's breakpoints from breakpoints_, the oldest first up to its limit;
    // announces changes of those not in the request being answered.
    void applyBreakpoints(const std::string &answeredKind, const std::string &answeredPath);
    Json describe(const Breakpoint &breakpoint) const;
    const Breakpoint *breakpointAt(uint16_t address) const;

    // adapter_execution.cpp
    void threads(const Json &request);
    void stackTrace(const Json &request);
    void resume(const Json &request);
    void step(const Json &request, const std::string &kind);
    // Runs what run does, with a pause able to reach it, then tells where the target stopped.
    void runAndReport(const std::function<RunEnd()> &run, const std::string &doneReason);
    RunEnd go();
    RunEnd stepInstruction(bool overCalls);
    RunEnd startFromReset();
    bool heldInReset();

    // adapter_variables.cpp
    void scopes(const Json &request);
    void variables(const Json &request);
    void setVariable(const Json &request);
    void evaluate(const Json &request);
    void runCommandLine(const Json &request, const std::string &line);
    Json variable(const std::string &name, const std::string &expression);
    std::vector<Json> registerVariables();
    int childReference(const std::string &expression);

    // adapter_memory.cpp
    void readMemory(const Json &request);
    void writeMemory(const Json &request);
    void disassemble(const Json &request);

    const DriverEntryPoints &driver_;
    Protocol &protocol_;
    HostOptions options_;
    std::unique_ptr<Session> session_;
    bool clientProgress_ = false;
    bool ended_ = false;
    Start start_ = Start::Running;
    std::vector<Breakpoint> breakpoints_;
    int lastBreakpointId_ = 0;
    // Expandable values of the current stop: reference to expression.
    std::map<int, std::string> children_;
    int progressId_ = 0;
    // Printed text is taken and sent in one piece, so that two threads keep its order.
    std::mutex printedLock_;
    // The registers of the current stop, while only requests that read the target come.
    std::optional<TargetRegisterCache> stopRegisters_;
};

} // namespace dap
