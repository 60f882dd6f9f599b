// initialize, launch, attach, configurationDone, disconnect and terminate: the session with
// the probe, from the download to the release.
#include "host/dap/adapter.h"

#include "driver/host_records.h"
#include "driver/target_settings.h"
#include "host/dap/streams.h"
#include "host/hex_check.h"
#include "host/progress_bar.h"
#include "host/serial_ports.h"
#include "host/source/location.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace dap {

namespace {

// The option text's download options: erase, program and verify.
constexpr int32_t DownloadOptions = 0x700;

// Takes line ends off the back only, so "failed\r\n\n" becomes "failed" while breaks between lines
// stay. Text made of nothing but line ends comes back empty, which launch() reads as no reason
// given.
std::string trimmedLines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The command line's "qbhost: " before each error, which an editor's message does not need.
std::string withoutPrefix(std::string text) {
    const std::string prefix = "qbhost: ";
    // The prefix goes only at the start of the text or right after a line break, so the same words
    // inside a message survive. After an erase the search resumes at the same place; otherwise it
    // steps past the match, or it would find it again for ever. "qbhost: a\nqbhost: b" becomes
    // "a\nb".
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        if (at == 0 || text[at - 1] == '\n')
            text.erase(at, prefix.size());
        else
            at += prefix.size();
    return text;
}

} // namespace

// The observer is set here, before any request, and stays quiet until initialize() has learnt that
// the client can show progress.
Adapter::Adapter(const DriverEntryPoints &driver, Protocol &protocol)
    : driver_(driver), protocol_(protocol) {
    ProgressBar_Observe([this](const ProgressRecord &progress) {
        if (!clientProgress_)
            return;
        // Built from the counter as it stands, so it names the bar opened last. With the counter
        // at 4, Open moves it to 5 and announces "download-5", and the Set and Close that follow
        // compute that same id. A new id for each bar keeps two downloads apart in the editor.
        const std::string id = "download-" + std::to_string(progressId_);
        switch (progress.Kind) {
        case ProgressKind_Open:
            ++progressId_;
            protocol_.Event("progressStart",
                            {{"progressId", "download-" + std::to_string(progressId_)},
                             {"title", progress.Label ? progress.Label : "Download"},
                             {"percentage", 0}});
            break;
        case ProgressKind_Set:
            protocol_.Event("progressUpdate",
                            {{"progressId", id}, {"percentage", progress.Position}});
            break;
        case ProgressKind_Close:
            protocol_.Event("progressEnd", {{"progressId", id}});
            break;
        default:
            break;
        }
    });
}

// The observer holds this adapter's address, so it is replaced by an empty one before the object
// goes.
Adapter::~Adapter() { ProgressBar_Observe({}); }

void Adapter::BeginRequest(const std::string &command) {
    // The editor reads one stop in many requests (stack, scopes, each variable): those that
    // only read share one read of the registers; any other may run or change the target.
    static const std::set<std::string> reading = {"threads",   "stackTrace", "scopes",
                                                  "variables", "readMemory", "disassemble"};
    // "evaluate" is not among the reading ones, since it can carry a console command that runs the
    // target. A new request name left out of the set costs an extra read of the registers; one
    // wrongly put in could show registers from before a change.
    if (!reading.contains(command))
        stopRegisters_.reset();
    else if (!stopRegisters_)
        stopRegisters_.emplace();
}

// Every handler captures this adapter, so the table must not be used after it. Pairs that differ
// little share one method and a flag or word: attach is launch() without the download and the
// reset, and terminate is disconnect() with another ending.
void Adapter::AddHandlers(RequestTable &table) {
    table.Add("initialize", [this](const Json &r) { initialize(r); });
    table.Add("launch", [this](const Json &r) { launch(r, false); });
    table.Add("attach", [this](const Json &r) { launch(r, true); });
    table.Add("configurationDone", [this](const Json &r) { configurationDone(r); });
    table.Add("disconnect", [this](const Json &r) { disconnect(r, false); });
    table.Add("terminate", [this](const Json &r) { disconnect(r, true); });
    table.Add("setBreakpoints", [this](const Json &r) { setSourceBreakpoints(r); });
    table.Add("setFunctionBreakpoints",
              [this](const Json &r) { setNamedBreakpoints(r, "function"); });
    table.Add("setInstructionBreakpoints",
              [this](const Json &r) { setNamedBreakpoints(r, "instruction"); });
    table.Add("threads", [this](const Json &r) { threads(r); });
    table.Add("stackTrace", [this](const Json &r) { stackTrace(r); });
    table.Add("continue", [this](const Json &r) { resume(r); });
    table.Add("next", [this](const Json &r) { step(r, "next"); });
    table.Add("stepIn", [this](const Json &r) { step(r, "stepIn"); });
    table.Add("stepOut", [this](const Json &r) { step(r, "stepOut"); });
    // Reaches here only when no run was under way: the reading thread stops one that is.
    table.Add("pause", [this](const Json &r) { protocol_.Respond(r); });
    table.Add("scopes", [this](const Json &r) { scopes(r); });
    table.Add("variables", [this](const Json &r) { variables(r); });
    table.Add("setVariable", [this](const Json &r) { setVariable(r); });
    table.Add("evaluate", [this](const Json &r) { evaluate(r); });
    table.Add("readMemory", [this](const Json &r) { readMemory(r); });
    table.Add("writeMemory", [this](const Json &r) { writeMemory(r); });
    table.Add("disassemble", [this](const Json &r) { disassemble(r); });
}

void Adapter::SendPrinted() {
    // Held across both the taking and the sending, so that text taken first is also sent first
    // when two callers overlap.
    const std::lock_guard hold(printedLock_);
    std::string out, err;
    Streams_TakePrinted(&out, &err);
    if (!out.empty())
        protocol_.Event("output", {{"category", "console"}, {"output", out}});
    if (!err.empty())
        protocol_.Event("output", {{"category", "stderr"}, {"output", err}});
}

// Empties the same streams as SendPrinted(), but hands the error text back for use in a failed
// response. Ordinary output still goes out as an event, as taking it has removed it from the
// streams.
std::string Adapter::takeErrors() {
    const std::lock_guard hold(printedLock_);
    std::string out, err;
    Streams_TakePrinted(&out, &err);
    if (!out.empty())
        protocol_.Event("output", {{"category", "console"}, {"output", out}});
    return trimmedLines(withoutPrefix(err));
}

// May be called again or with no session: the pointer is cleared after the first time. launch()
// relies on that null to accept a new session.
void Adapter::End() {
    if (session_)
        session_->End();
    session_.reset();
}

void Adapter::initialize(const Json &request) {
    const Json &arguments = Protocol_Arguments(request);
    // A client that does not mention progress counts as not supporting it, and then gets no
    // progress events.
    clientProgress_ = arguments.value("supportsProgressReporting", false);
    protocol_.Respond(request, {{"supportsConfigurationDoneRequest", true},
                                {"supportsFunctionBreakpoints", true},
                                {"supportsInstructionBreakpoints", true},
                                {"supportsHitConditionalBreakpoints", true},
                                {"supportsConditionalBreakpoints", false},
                                {"supportsLogPoints", false},
                                {"supportsSetVariable", true},
                                {"supportsEvaluateForHovers", true},
                                {"supportsSteppingGranularity", true},
                                {"supportsReadMemoryRequest", true},
                                {"supportsWriteMemoryRequest", true},
                                {"supportsDisassembleRequest", true},
                                {"supportsTerminateRequest", true},
                                {"supportTerminateDebuggee", false},
                                {"supportsRestartRequest", false},
                                {"supportsStepBack", false}});
}

void Adapter::launch(const Json &request, bool attach) {
    // A failed launch ends its session, so this refuses only while an earlier one still stands,
    // and the editor may try again after a failure.
    if (session_) {
        protocol_.Fail(request, "a session is already under way");
        return;
    }
    const Json &arguments = Protocol_Arguments(request);
    const std::string program = arguments.value("program", "");
    std::string error;
    if (program.empty()) {
        protocol_.Fail(request, "'program' names no file: give the .hex or .ihx to debug");
        return;
    }
    // The image is checked before the probe is touched, so a bad file costs no connection and no
    // erase.
    if (!HexCheck_File(program, &error)) {
        protocol_.Fail(request, error);
        return;
    }
    std::string symbols = arguments.value("symbols", "");
    if (symbols.empty()) {
        // For "build/app.hex" this looks for "build/app.cdb". A missing default is no error and
        // the session goes on without symbols, while a symbols file named in the request must
        // exist.
        const std::string beside = fs::path(program).replace_extension(".cdb").string();
        if (fs::exists(beside))
            symbols = beside;
    } else if (!fs::exists(symbols)) {
        protocol_.Fail(request, "no symbols file " + symbols);
        return;
    }
    // Starts from fresh defaults, so nothing from an earlier failed launch carries over.
    options_ = HostOptions{};
    options_.Options = DownloadOptions;
    options_.SourceDirs = arguments.value("sourceDirs", std::vector<std::string>{});
    options_.Baud = arguments.value("baud", 115200);
    // The rate must be one of the table's entries, and is refused here before a session is built
    // with it.
    if (std::find(std::begin(TargetSettings_Rates), std::end(TargetSettings_Rates),
                  options_.Baud) == std::end(TargetSettings_Rates)) {
        protocol_.Fail(request, "bad baud rate " + std::to_string(options_.Baud) +
                                    ": not one of the probe's");
        return;
    }
    const std::string device = arguments.value("device", "");
    // A device name wins over a port number: when both are given, the port argument is not read,
    // and the number is derived from the device.
    if (!device.empty()) {
        options_.Device = device;
        options_.Port = SerialPort_NumberFor(device);
    } else {
        options_.Port = arguments.value("port", 1);
        if (options_.Port < 1 || options_.Port > 255) {
            protocol_.Fail(request, "bad port " + std::to_string(options_.Port) + " (1-255)");
            return;
        }
    }
    const bool flash = !attach && arguments.value("flash", true);
    // The first match wins: attach ignores both stop settings, and stopOnEntry beats runToMain.
    // The choice is only stored here; configurationDone() acts on it.
    start_ = attach                                  ? Start::Attached
             : arguments.value("stopOnEntry", false) ? Start::Entry
             : arguments.value("runToMain", false)   ? Start::Main
                                                     : Start::Running;
    session_ = std::make_unique<Session>(driver_, options_);
    // Each step below runs only if those before it succeeded, and one check at the end reports
    // whichever failed. Having no symbols file counts as success.
    bool ready = symbols.empty() || session_->LoadSymbols(symbols, program);
    if (ready && flash) {
        const CommandRow *row = Command_Find("flash");
        std::string refusal;
        CommandAction action = row->Prepare(CommandArguments{{program}, {}}, &refusal);
        ready = action && session_->Run(PreparedCommand{row, action});
        // The download loaded the symbols beside the image: those asked for win.
        ready = ready && (symbols.empty() || session_->LoadSymbols(symbols, program));
    }
    // Needed with or without a download, so it stands outside the branch above. An attached target
    // is left as it is found, without the reset that follows for a launch.
    ready = ready && session_->ConnectWithOptions(options_.Options);
    if (ready && !attach) {
        // The download's release started the program: it waits in reset for the editor.
        driver_.AG_Init(AgInit_ResetTarget, nullptr);
        // The reset's own result is not looked at; whether the probe still answers decides.
        ready = session_->Answered();
    }
    if (!ready) {
        // The reason is gathered before End(), because asking whether the probe answered needs the
        // session. Printed errors come first, then a silent probe, then a general text, so the
        // editor always gets some message.
        std::string reason = takeErrors();
        if (reason.empty() && !session_->Answered())
            reason = "the probe on COM" + std::to_string(options_.Port) + " (" +
                     SerialPort_Device(options_.Port) + ") did not answer";
        End();
        protocol_.Fail(request, reason.empty() ? "the session could not start" : reason);
        return;
    }
    protocol_.Respond(request);
    // This event tells the editor to send its breakpoints and then configurationDone, so it goes
    // out only once a session exists to take them.
    protocol_.Event("initialized");
}

void Adapter::configurationDone(const Json &request) {
    // Answered before the target is set going, so that the response comes ahead of any stop event.
    protocol_.Respond(request);
    if (!session_)
        return;
    switch (start_) {
    case Start::Entry:
        // Nothing runs here: launch() left the target in reset, so reporting the stop is enough.
        protocol_.Event("stopped", {{"reason", "entry"}, {"threadId", 1}});
        break;
    case Start::Attached:
        protocol_.Event("stopped",
                        {{"reason", "pause"}, {"threadId", 1}, {"description", "attached"}});
        break;
    case Start::Main: {
        CodeLocation main;
        std::string error;
        // A program without symbols or without a main to find is not a failure: the reason goes to
        // the console and the target runs freely.
        if (!Location_Resolve(session_->Symbols(), "main", {}, &main, &error)) {
            protocol_.Event("output", {{"category", "stderr"},
                                       {"output", "runToMain: " + error + ": running\n"}});
            runAndReport([this] { return go(); }, "");
            break;
        }
        // The location is captured by value, so the callable has its own copy of the address. The
        // stop is reported as "entry", the same reason as stopOnEntry gives.
        runAndReport([this, main] { return Stepping_RunTo(*session_, main.Address, std::nullopt); },
                     "entry");
        break;
    }
    case Start::Running:
        runAndReport([this] { return go(); }, "");
        break;
    }
}

void Adapter::disconnect(const Json &request, bool terminate) {
    // The session is over before the response goes out, so an editor that has its answer no longer
    // shares the probe with it.
    End();
    protocol_.Respond(request);
    // After "terminated" the editor is expected to send its own disconnect, so only a plain
    // disconnect marks the adapter as ended.
    if (terminate)
        protocol_.Event("terminated");
    else
        ended_ = true;
}

// On false the request has already been answered with a failure, so a caller must return without
// responding again. What it checks is that a session exists and is not broken.
bool Adapter::requireStopped(const Json &request) {
    if (session_ && !session_->Broken())
        return true;
    protocol_.Fail(request, session_ ? "the session has ended" : "no session: launch or attach");
    return false;
}

void Adapter::sendProbeSilent() {
    protocol_.Event("output", {{"category", "stderr"},
                               {"output", "the probe on COM" + std::to_string(options_.Port) +
                                              " (" + SerialPort_Device(options_.Port) +
                                              ") did not answer: the session ends\n"}});
    // Leaves no session behind, so a caller must not use session_ after this returns.
    End();
    protocol_.Event("terminated");
}

} // namespace dap
