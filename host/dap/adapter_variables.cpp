// scopes, variables, setVariable and evaluate: the halted program's values through the
// debug records' expressions, and qbhost's commands in the editor's debug console.
#include "host/dap/adapter.h"
#include "host/dap/live_output.h"

#include "host/dap/streams.h"
#include "host/debuginfo/expressions.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/symbols.h"
#include "host/debuginfo/types.h"
#include "host/debuginfo/values.h"
#include "host/interrupt.h"
#include "host/source/evaluation.h"
#include "host/source/location.h"
#include "host/source/target.h"
#include "host/words.h"

#include <algorithm>
#include <cstdio>

namespace dap {

namespace {

// The numbers the editor hands back to open a group. They run from 1 to 4 because 0 means nothing
// to open in the protocol. Structs and arrays count up from 100, so a new fixed group must stay
// below that.
enum Reference { Locals = 1, Globals, Registers, PswBits, FirstChild = 100 };

// The index is the bit's number in PSW: a PSW of 0x81 shows CY and P as 1 and the rest as 0.
// Reading and writing both rely on this order.
constexpr const char *PswBitNames[8] = {"P", "F1", "OV", "RS0", "RS1", "F0", "AC", "CY"};

// Commands that would take the editor's view of the session from it.
constexpr const char *RefusedInConsole[] = {"flash", "verify", "erase", "break", "delete"};
// Commands that run the target: a pause reaches them, and the editor is told where it stopped.
constexpr const char *RunningCommands[] = {"reset", "stepi",  "si", "step",  "s",   "next",
                                           "n",     "finish", "go", "until", "stop"};

// The comparison is with a std::string, so it goes by content and not by pointer. The array's
// length comes from its type, so lists can grow without a count to update.
template <size_t N> bool among(const char *const (&words)[N], const std::string &word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// "r3", "[3]": appended piece by piece, since GCC 12 (MinGW, -O3) misreads "text" +
// std::to_string() as an overlapping copy.
std::string numbered(const char *before, int number, const char *after = "") {
    std::string text = before;
    text += std::to_string(number);
    text += after;
    return text;
}

// The digits are a minimum width: 5 with two digits gives "0x05", and a wider value is not cut.
// The longest text, "0x" and eight digits with the closing zero, takes 11 of the 12 bytes.
std::string hexByte(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

} // namespace

void Adapter::scopes(const Json &request) {
    if (!requireStopped(request))
        return;
    // Locals live where the innermost frame's code keeps them; SDCC records no frames that
    // would find a caller's.
    const bool innermost = Protocol_Arguments(request).value("frameId", 0) == 0;
    Json list = Json::array();
    if (innermost && session_->Symbols())
        list.push_back({{"name", "Locals"},
                        {"presentationHint", "locals"},
                        {"variablesReference", Locals},
                        {"expensive", false}});
    if (session_->Symbols())
        list.push_back(
            {{"name", "Globals"}, {"variablesReference", Globals}, {"expensive", false}});
    list.push_back({{"name", "Registers"},
                    {"presentationHint", "registers"},
                    {"variablesReference", Registers},
                    {"expensive", false}});
    protocol_.Respond(request, {{"scopes", list}});
}

int Adapter::childReference(const std::string &expression) {
    // The first child gets 100, the next 101. Numbers stay unique only while entries are removed
    // all together: taking out a single one would make the size, and so the next number, repeat.
    const int reference = FirstChild + static_cast<int>(children_.size());
    children_[reference] = expression;
    return reference;
}

// Never fails outright: an error becomes the value, in angle brackets, so one unreadable variable
// does not lose the rest of the list. Such an entry has no "type", which is how evaluate() tells
// it from a real value.
Json Adapter::variable(const std::string &name, const std::string &expression) {
    Json entry = {{"name", name}, {"evaluateName", expression}, {"variablesReference", 0}};
    const Program *program = session_->Symbols();
    TargetRegisters registers;
    std::string error;
    if (!program || !Target_ReadRegisters(*session_, &registers)) {
        entry["value"] = "<cannot read the registers>";
        return entry;
    }
    // The evaluator asks for memory through this, so it touches the target only for the bytes an
    // expression needs. The registers and the code image go along with each read.
    const debuginfo::MemoryReader read = [&](debuginfo::AddressSpace space, uint32_t address,
                                             size_t count, std::vector<uint8_t> *bytes) {
        return Target_Read(*session_, registers, program->Code, space, address, count, bytes);
    };
    const std::optional<debuginfo::Value> value =
        debuginfo::Expressions_Evaluate(program->Info, expression, registers.PC, read, &error);
    if (!value) {
        entry["value"] = "<" + error + ">";
        return entry;
    }
    entry["value"] = debuginfo::Values_Format(program->Info, *value->Type, value->Bytes);
    entry["type"] = debuginfo::Types_Name(*value->Type);
    const debuginfo::TypeKind kind = value->Type->Kind;
    // Only the expression is remembered, not the bytes. variables() evaluates it again when the
    // editor opens the entry, and a nested struct or array gets its reference only then.
    if (kind == debuginfo::TypeKind::Struct || kind == debuginfo::TypeKind::Array) {
        entry["variablesReference"] = childReference(expression);
        if (kind == debuginfo::TypeKind::Array)
            entry["indexedVariables"] = value->Type->Count;
    }
    return entry;
}

std::vector<Json> Adapter::registerVariables() {
    TargetRegisters registers;
    // A failed read gives an empty list here; variables() has made its own read first and reports
    // the failure.
    if (!Target_ReadRegisters(*session_, &registers))
        return {};
    std::vector<Json> list;
    for (int i = 0; i < 8; ++i)
        list.push_back({{"name", numbered("r", i)},
                        {"value", hexByte(registers.R[i], 2)},
                        {"evaluateName", numbered("$r", i)},
                        {"variablesReference", 0}});
    // Each name with its value and the hex digits to show: two for a byte, four for the 16-bit
    // dptr and pc.
    const std::pair<const char *, std::pair<uint32_t, int>> named[] = {
        {"a", {registers.A, 2}},   {"b", {registers.B, 2}},       {"psw", {registers.PSW, 2}},
        {"sp", {registers.SP, 2}}, {"dptr", {registers.DPTR, 4}}, {"pc", {registers.PC, 4}}};
    for (const auto &[name, value] : named)
        list.push_back({{"name", name},
                        {"value", hexByte(value.first, value.second)},
                        {"evaluateName", std::string("$") + name},
                        {"variablesReference", std::string(name) == "psw" ? PswBits : 0}});
    return list;
}

void Adapter::variables(const Json &request) {
    if (!requireStopped(request))
        return;
    const int reference = Protocol_Arguments(request).value("variablesReference", 0);
    const Program *program = session_->Symbols();
    TargetRegisters registers;
    // Read before the reference is looked at, since the flags, the scope lookup and the memory
    // reads below all depend on these registers.
    if (!Target_ReadRegisters(*session_, &registers)) {
        protocol_.Fail(request, "cannot read the registers");
        return;
    }
    Json list = Json::array();
    if (reference == Registers) {
        for (Json &entry : registerVariables())
            list.push_back(std::move(entry));
    } else if (reference == PswBits) {
        // From bit 7 down to bit 0, so CY comes first and P last. With PSW at 0x08 only RS0 shows
        // 1.
        for (int bit = 7; bit >= 0; --bit)
            list.push_back({{"name", PswBitNames[bit]},
                            {"value", std::to_string((registers.PSW >> bit) & 1)},
                            {"variablesReference", 0}});
    } else if ((reference == Locals || reference == Globals) && program) {
        const debuginfo::Function *function = debuginfo::Functions_At(program->Info, registers.PC);
        for (const debuginfo::Symbol *symbol :
             debuginfo::Symbols_Visible(program->Info, registers.PC)) {
            const bool local = symbol->Scope == debuginfo::SymbolScope::Local;
            // One pass over the visible symbols serves both groups: this keeps those on the
            // requested side, and everything that is not local counts as global.
            if (local != (reference == Locals))
                continue;
            // A local is listed only if it belongs to the function that holds the PC. Where no
            // function does, there are no locals.
            if (local && (!function || symbol->Function != function->Name))
                continue;
            list.push_back(variable(symbol->Name, symbol->Name));
        }
    } else if (const auto found = children_.find(reference); found != children_.end() && program) {
        // Copied, because the calls to variable() below can add to children_ while the expression
        // is still in use.
        const std::string parent = found->second;
        std::string error;
        const debuginfo::MemoryReader read = [&](debuginfo::AddressSpace space, uint32_t address,
                                                 size_t count, std::vector<uint8_t> *bytes) {
            return Target_Read(*session_, registers, program->Code, space, address, count, bytes);
        };
        const std::optional<debuginfo::Value> value =
            debuginfo::Expressions_Evaluate(program->Info, parent, registers.PC, read, &error);
        // Each child's expression extends its parent's. For an array "pts" of 2 the names are
        // "[0]" and "[1]" and the expressions "pts[0]" and "pts[1]"; a member x below the second
        // is then "pts[1].x".
        if (value && value->Type->Kind == debuginfo::TypeKind::Array)
            for (int i = 0; i < value->Type->Count; ++i)
                list.push_back(variable(numbered("[", i, "]"), parent + numbered("[", i, "]")));
        if (value && value->Type->Kind == debuginfo::TypeKind::Struct) {
            const auto structure = program->Info.Structs.find(value->Type->StructName);
            if (structure != program->Info.Structs.end())
                for (const debuginfo::Member &member : structure->second.Members)
                    list.push_back(variable(member.Name, parent + "." + member.Name));
        }
    } else {
        // References from before a console run also end here, as runCommandLine() clears the
        // children.
        protocol_.Fail(request, "no variables under reference " + std::to_string(reference));
        return;
    }
    protocol_.Respond(request, {{"variables", list}});
}

void Adapter::setVariable(const Json &request) {
    if (!requireStopped(request))
        return;
    const Json &arguments = Protocol_Arguments(request);
    const int reference = arguments.value("variablesReference", 0);
    const std::string name = arguments.value("name", "");
    const std::string text = arguments.value("value", "");
    char *end = nullptr;
    // Base 0 takes the C forms, so "31", "0x1F" and "037" are all 31.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // The whole text must be a number: "12z" and an empty text do not count. This matters for
    // registers and flags only; other variables pass the text on to be evaluated.
    const bool isNumber = !text.empty() && *end == 0;
    if (reference == Registers || reference == PswBits) {
        TargetRegisters registers;
        bool written = isNumber && Target_ReadRegisters(*session_, &registers);
        if (written && reference == PswBits) {
            const auto bit = std::find(std::begin(PswBitNames), std::end(PswBitNames), name);
            const int shift = static_cast<int>(bit - std::begin(PswBitNames));
            // An unknown name gives a shift of 8, but the checks stop before it is used. The other
            // flags keep the values just read: setting RS0, bit 3, to 1 in a PSW of 0x81 writes
            // 0x89.
            written = bit != std::end(PswBitNames) && number <= 1 &&
                      Target_WriteRegister(*session_, "psw",
                                           (registers.PSW & ~(1u << shift)) | number << shift);
        } else if (written) {
            written = Target_WriteRegister(*session_, name, static_cast<uint32_t>(number));
        }
        if (!written) {
            protocol_.Fail(request, "cannot set " + name + " to '" + text + "'");
            return;
        }
        protocol_.Respond(request, {{"value", isNumber ? text : ""}});
        return;
    }
    std::string expression = name;
    // Rebuilds the expression variables() gave the child: under "pts", the name "[2]" becomes
    // "pts[2]" and "x" becomes "pts.x". A name under Locals or Globals has no parent and stands
    // alone.
    if (const auto found = children_.find(reference); found != children_.end())
        expression = found->second + (name.rfind('[', 0) == 0 ? name : "." + name);
    std::string error;
    if (!Evaluation_Assign(*session_, expression, text, &error)) {
        protocol_.Fail(request, error);
        return;
    }
    // Evaluated afresh, so the editor shows the value as formatted after the write and not the
    // text typed. A struct or array gets a new reference here.
    const Json changed = variable(name, expression);
    protocol_.Respond(request, {{"value", changed["value"]},
                                {"variablesReference", changed["variablesReference"]}});
}

void Adapter::evaluate(const Json &request) {
    if (!requireStopped(request))
        return;
    const Json &arguments = Protocol_Arguments(request);
    const std::string expression = arguments.value("expression", "");
    std::vector<std::string> words;
    std::string error;
    // Only the debug console can run commands; a hover or watch with the same text is always an
    // expression. In the console a command word wins over a variable of that name.
    if (arguments.value("context", "") == "repl" && Words_Split(expression, &words, &error) &&
        !words.empty() && Command_Find(words[0])) {
        runCommandLine(request, expression);
        return;
    }
    // Register names, and everything when there are no symbols, go through qbhost's own
    // evaluation. It yields plain text, so the result cannot be opened further.
    if (expression.rfind('$', 0) == 0 || !session_->Symbols()) {
        std::string text;
        if (!Evaluation_Print(*session_, expression, debuginfo::Radix::Natural, &text, &error)) {
            protocol_.Fail(request, error);
            return;
        }
        protocol_.Respond(request, {{"result", text}, {"variablesReference", 0}});
        return;
    }
    const Json value = variable(expression, expression);
    const std::string text = value["value"];
    if (!value.contains("type")) {
        // The reason in angle brackets, as variables show it.
        protocol_.Fail(request, text.substr(1, text.size() - 2));
        return;
    }
    protocol_.Respond(request, {{"result", text},
                                {"type", value["type"]},
                                {"variablesReference", value["variablesReference"]}});
}

void Adapter::runCommandLine(const Json &request, const std::string &line) {
    std::vector<std::string> words;
    std::vector<PreparedCommand> commands;
    std::string error;
    // The full line is parsed, and below each command is checked, before the first one runs. A
    // refused command late in the line therefore leaves the target untouched.
    if (!Words_Split(line, &words, &error) || !Command_ParseList(words, 0, &commands, &error)) {
        protocol_.Fail(request, error);
        return;
    }
    bool runs = false;
    for (const PreparedCommand &command : commands) {
        if (among(RefusedInConsole, command.Row->Word)) {
            protocol_.Fail(request, std::string(command.Row->Word) +
                                        ": not from the debug console; the editor does that");
            return;
        }
        // One running command is enough to treat the whole line as a run.
        runs = runs || among(RunningCommands, command.Row->Word);
    }
    bool succeeded = false;
    if (runs) {
        // What the run prints goes out as it comes; the answer carries what is left.
        Interrupt_BeginRun();
        // Lives only inside this block, so it is gone before the run is marked as ended and before
        // the remaining output is taken below.
        const LiveOutput live([this] { SendPrinted(); });
        succeeded = session_->RunList(commands);
    } else {
        succeeded = session_->RunList(commands);
    }
    if (runs)
        Interrupt_EndRun();
    std::string out, err;
    Streams_TakePrinted(&out, &err);
    // The request is answered first, then the session is ended and the editor told. The return
    // matters, as there is no session left for the lines below.
    if (session_->Broken() && !session_->Answered()) {
        protocol_.Fail(request, "the probe did not answer");
        sendProbeSilent();
        return;
    }
    // The result carries no closing line break, while text sent as an event gets exactly one back.
    for (std::string *text : {&out, &err})
        while (!text->empty() && text->back() == '\n')
            text->pop_back();
    // The stream that fits the outcome becomes the answer and the other goes out as an event, so
    // neither is lost: output answers a success, errors a failure. A failure that printed nothing
    // is named by the command line itself.
    if (succeeded) {
        if (!err.empty())
            protocol_.Event("output", {{"category", "stderr"}, {"output", err + "\n"}});
        protocol_.Respond(request, {{"result", out}, {"variablesReference", 0}});
    } else {
        if (!out.empty())
            protocol_.Event("output", {{"category", "console"}, {"output", out + "\n"}});
        protocol_.Fail(request, err.empty() ? line + ": failed" : err);
    }
    if (runs) {
        // Expressions remembered before the run belong to the old stop, so their references are
        // dropped. The stop is reported even when a command failed, because the target may have
        // moved by then, and it makes the editor read everything again.
        children_.clear();
        protocol_.Event("stopped", {{"reason", "step"}, {"threadId", 1}});
    }
}

} // namespace dap
