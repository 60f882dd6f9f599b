// threads, stackTrace, continue, next, stepIn, stepOut: the target run through the stepping
// module, with a pause able to reach every go of a run, and the stop told as an event.
#include "host/dap/adapter.h"
#include "host/dap/live_output.h"

#include "driver/agdi.h"
#include "host/arguments.h"
#include "host/interrupt.h"
#include "host/source/frames.h"
#include "host/source/location.h"
#include "host/source/target.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace dap {

namespace {

// AJMP and ACALL carry three address bits at the top of the opcode, so the mask keeps the low
// five: 0xE1 gives 0x01, an AJMP, and 0xF1 gives 0x11, an ACALL.
constexpr uint8_t Ljmp = 0x02, Sjmp = 0x80, AjmpMask = 0x1F, Ajmp = 0x01, Lcall = 0x12,
                  Acall = 0x11;

std::string hex(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

} // namespace

// The first folder in SourceDirs that holds the file wins. The error_code overloads turn a file
// system error into a miss instead of an exception, and with no match the source has a name but no
// path.
Json Adapter_Source(const Program &program, const std::string &file) {
    for (const std::string &folder : program.SourceDirs) {
        std::error_code error;
        const fs::path path = fs::absolute(fs::path(folder) / file, error);
        if (!error && fs::exists(path, error))
            return {{"name", file}, {"path", path.lexically_normal().string()}};
    }
    return {{"name", file}};
}

void Adapter::threads(const Json &request) {
    protocol_.Respond(request, {{"threads", Json::array({{{"id", 1}, {"name", "QB73K302"}}})}});
}

void Adapter::stackTrace(const Json &request) {
    if (!requireStopped(request))
        return;
    TargetRegisters registers;
    if (!Target_ReadRegisters(*session_, &registers)) {
        protocol_.Fail(request, "cannot read the registers");
        return;
    }
    const Program *program = session_->Symbols();
    std::vector<Frame> frames;
    // Without symbols the stack cannot be walked, so the PC alone makes the one frame.
    if (!program)
        frames.push_back(Frame{registers.PC});
    else {
        // The walker fetches stack bytes through this callback. They come from idata, where the
        // 8051 keeps its stack, and all reads share the registers fetched above.
        const StackReader read = [&](uint8_t address, size_t count, std::vector<uint8_t> *bytes) {
            return Target_Read(*session_, registers, program->Code, debuginfo::AddressSpace::Idata,
                               address, count, bytes);
        };
        if (!Frames_Walk(*program, registers.PC, registers.SP, read, &frames)) {
            protocol_.Fail(request, "cannot read the stack");
            return;
        }
    }
    Json list = Json::array();
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame &frame = frames[i];
        Json entry = {{"id", i}, {"line", 0}, {"column", 0}};
        // An interrupt marker is a label, not a place in code, so it gets no address or source. It
        // still takes an index, and so an id.
        if (frame.Interrupt >= 0) {
            entry["name"] = "<interrupt " + std::to_string(frame.Interrupt) + ">";
            entry["presentationHint"] = "label";
            list.push_back(entry);
            continue;
        }
        const PlaceDescription place = Location_Describe(program, frame.PC);
        entry["name"] = place.Function.empty() ? hex(frame.PC) : place.Function;
        entry["instructionPointerReference"] = hex(frame.PC);
        if (program && !place.File.empty()) {
            entry["source"] = Adapter_Source(*program, place.File);
            entry["line"] = place.Line;
            entry["column"] = 1;
        }
        list.push_back(entry);
    }
    const size_t first = Protocol_Arguments(request).value("startFrame", size_t{0});
    const size_t levels = Protocol_Arguments(request).value("levels", size_t{0});
    Json shown = Json::array();
    // The window is cut from the finished list, so ids and totalFrames refer to the whole stack.
    // Start 2 with 3 levels shows ids 2, 3 and 4; levels 0 means no limit.
    for (size_t i = first; i < list.size() && (levels == 0 || shown.size() < levels); ++i)
        shown.push_back(list[i]);
    protocol_.Respond(request, {{"stackFrames", shown}, {"totalFrames", list.size()}});
}

RunEnd Adapter::go() {
    uint32_t none = 0;
    // The result of RunTarget is not used: whether the probe still answers decides between a stop
    // and a failure.
    session_->Host().RunTarget(GoStep_Go, 0, &none, nullptr);
    // A go ends at a breakpoint or at a stop request: either way elsewhere than a step's end.
    return session_->Answered() ? RunEnd::Elsewhere : RunEnd::Failed;
}

bool Adapter::heldInReset() { return driver_.ICE_IsRESET(); }

// The driver's step does nothing while the target is held in reset: the core is started by
// a go-until to where the reset vector's jump leads.
RunEnd Adapter::startFromReset() {
    TargetRegisters registers;
    if (!Target_ReadRegisters(*session_, &registers))
        return RunEnd::Failed;
    const mcs51isa::CodeReader code =
        session_->Symbols() ? session_->Symbols()->CodeReader() : mcs51isa::CodeReader{};
    // Used when there is no image to decode; otherwise the next address comes from the instruction
    // itself.
    uint16_t next = static_cast<uint16_t>(registers.PC + 1);
    if (code) {
        const mcs51isa::Instruction instruction = mcs51isa::Isa_Decode(registers.PC, code);
        const uint8_t opcode = instruction.Bytes[0];
        const bool jump = opcode == Ljmp || opcode == Sjmp || (opcode & AjmpMask) == Ajmp;
        // An LJMP to 0x0100 at address 0 runs to 0x0100, while a two-byte instruction that does
        // not jump runs to 0x0002. Calls are not followed here, so they run to the instruction
        // after them.
        next = jump ? instruction.Target().value_or(registers.PC)
                    : static_cast<uint16_t>(registers.PC + instruction.Length);
    }
    return Stepping_RunTo(*session_, next, std::nullopt);
}

RunEnd Adapter::stepInstruction(bool overCalls) {
    TargetRegisters registers;
    if (!Target_ReadRegisters(*session_, &registers))
        return RunEnd::Failed;
    const Program *program = session_->Symbols();
    // Recognising a call needs the program's code. Without it a step over calls becomes a plain
    // single step, which enters the called function.
    if (program) {
        const mcs51isa::Instruction decoded =
            mcs51isa::Isa_Decode(registers.PC, program->CodeReader());
        const uint8_t opcode = decoded.Bytes[0];
        // An LCALL at 0x0100 is three bytes long, so the run goes to 0x0103, with the present SP
        // passed along.
        if (overCalls && (opcode == Lcall || (opcode & AjmpMask) == Acall))
            return Stepping_RunTo(*session_, static_cast<uint16_t>(registers.PC + decoded.Length),
                                  registers.SP);
    }
    uint32_t none = 0;
    const bool stopped = session_->Host().RunTarget(GoStep_Step, 1, &none, nullptr);
    // Checked before stopped is used, because a silent probe makes that result meaningless.
    if (!session_->Answered())
        return RunEnd::Failed;
    return stopped ? RunEnd::Elsewhere : RunEnd::Done;
}

void Adapter::resume(const Json &request) {
    if (!requireStopped(request))
        return;
    // Answered before the run, which blocks until the target stops; otherwise the stopped event
    // would precede the response.
    protocol_.Respond(request, {{"allThreadsContinued", true}});
    runAndReport([this] { return go(); }, "");
}

void Adapter::step(const Json &request, const std::string &kind) {
    if (!requireStopped(request))
        return;
    const bool instruction =
        Protocol_Arguments(request).value("granularity", "statement") == "instruction";
    // Has to be refused before the response below, since a request is answered once and later
    // trouble can only be told as events.
    if (kind == "stepOut" && !session_->Symbols()) {
        protocol_.Fail(request, "stepOut needs the program's symbols");
        return;
    }
    protocol_.Respond(request);
    runAndReport(
        [this, kind, instruction] {
            // Comes before the kind is looked at, so stepOut and instruction steps also start a
            // target held in reset this way.
            if (heldInReset())
                return startFromReset();
            if (kind == "stepOut") {
                const RunEnd end = Stepping_Finish(*session_);
                // The target has not moved in this case, but NoLine still leads to a stopped event
                // with reason "step", so the editor leaves its running state.
                if (end == RunEnd::NoLine)
                    protocol_.Event("output",
                                    {{"category", "stderr"},
                                     {"output", "stepOut: no caller found on the stack\n"}});
                return end;
            }
            if (!instruction) {
                const RunEnd end = Stepping_Line(*session_, kind == "stepIn");
                if (end != RunEnd::NoLine)
                    return end;
                // No line record at the PC: by instructions, as the command line does.
            }
            return stepInstruction(kind == "next");
        },
        "step");
}

// Brackets the run with the interrupt module's begin and end, so that a pause can reach it, then
// turns the outcome into exactly one report: a stopped event, or the notice of a silent probe.
void Adapter::runAndReport(const std::function<RunEnd()> &run, const std::string &doneReason) {
    Interrupt_BeginRun();
    RunEnd end = RunEnd::Failed;
    {
        // The inner block destroys live before the final SendPrinted below, which sends what is
        // left ahead of the stopped event.
        const LiveOutput live([this] { SendPrinted(); });
        end = run();
    }
    Interrupt_EndRun();
    // The references belong to the previous stop, and their values may have changed during the
    // run.
    children_.clear();
    SendPrinted();
    if (end == RunEnd::Failed) {
        sendProbeSilent();
        return;
    }
    Json stopped = {{"threadId", 1}, {"allThreadsStopped", true}};
    // Keeps the 16 address bits, the form in which breakpointAt compares.
    const uint16_t pc = static_cast<uint16_t>(session_->Host().CurrentPC() & 0xFFFF);
    // Only a run that ended elsewhere is matched to a breakpoint. A step that finishes normally on
    // a breakpoint's address is reported as a step.
    const Breakpoint *hit = end == RunEnd::Elsewhere ? breakpointAt(pc) : nullptr;
    if (hit) {
        stopped["reason"] = hit->Kind == "function"      ? "function breakpoint"
                            : hit->Kind == "instruction" ? "instruction breakpoint"
                                                         : "breakpoint";
        stopped["hitBreakpointIds"] = {hit->Id};
    } else if (end == RunEnd::Elsewhere) {
        // Elsewhere without a verified breakpoint at the PC is taken for a stop the user asked
        // for.
        stopped["reason"] = "pause";
    } else {
        stopped["reason"] = doneReason.empty() ? "step" : doneReason;
    }
    protocol_.Event("stopped", stopped);
}

} // namespace dap
