// setBreakpoints, setFunctionBreakpoints and setInstructionBreakpoints: the editor's
// breakpoints of every kind in one list, set in the driver oldest first while it admits
// them; the rest are shown unverified with the reason rather than dropped.
#include "host/dap/adapter.h"

#include "host/arguments.h"
#include "host/debuginfo/lines.h"
#include "host/source/location.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace dap {

namespace {

// applyBreakpoints also compares messages with this text to recognise a refusal that no longer
// holds.
constexpr char OverLimit[] =
    "the probe holds at most two enabled breakpoints (with function and instruction "
    "breakpoints): remove another to set this one";

// The host's breakpoint list and the driver calls below use this tagged form, while
// Breakpoint::Address holds the plain 16-bit one.
uint32_t tagged(uint16_t address) { return TargetAddress{&Space_Code, address}.Tagged(); }

// A hit condition the driver can count: a number of hits, 1 or more.
bool parseHitCount(const std::string &text, uint32_t *count) {
    // An absent condition leaves *count alone, so the default of 1 in Breakpoint stands.
    if (text.empty())
        return true;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts leading blanks and signs, so the first character must be a digit: " 3" and
    // "-1" are refused. "3x" fails because parsing stops at the x, and an overflowing number fails
    // the upper bound.
    if (*end != 0 || value < 1 || value > 0x7FFFFFFF ||
        !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    *count = static_cast<uint32_t>(value);
    return true;
}

} // namespace

// The request carries the full set for one file, so the old entries are taken out first and serve
// only to hand on their ids.
void Adapter::setSourceBreakpoints(const Json &request) {
    const Json &arguments = Protocol_Arguments(request);
    const std::string path = arguments.value("source", Json::object()).value("path", "");
    const std::vector<Breakpoint> previous = takeBreakpoints("source", path);
    std::vector<int> ids;
    for (const Json &wanted : arguments.value("breakpoints", Json::array())) {
        Breakpoint breakpoint;
        breakpoint.Kind = "source";
        breakpoint.Path = path;
        breakpoint.Line = wanted.value("line", 0);
        // The same line keeps its breakpoint, and so its place in the driver's order.
        ids.push_back(addBreakpoint(breakpoint, wanted, previous, [&](const Breakpoint &b) {
            return b.Line == breakpoint.Line;
        }));
    }
    // Must come before the response, since Verified and the over-limit message are settled here.
    applyBreakpoints("source", path);
    respondBreakpoints(request, ids);
}

void Adapter::setNamedBreakpoints(const Json &request, const std::string &kind) {
    const Json &arguments = Protocol_Arguments(request);
    // Named breakpoints leave Path empty, so the empty path matches all of this kind.
    const std::vector<Breakpoint> previous = takeBreakpoints(kind, {});
    std::vector<int> ids;
    for (const Json &wanted : arguments.value("breakpoints", Json::array())) {
        Breakpoint breakpoint;
        breakpoint.Kind = kind;
        if (kind == "function")
            breakpoint.Name = wanted.value("name", "");
        else {
            // instructionReference and offset name one code address.
            const std::string reference = wanted.value("instructionReference", "");
            const long offset = wanted.value("offset", 0L);
            char *end = nullptr;
            const long base = std::strtol(reference.c_str(), &end, 0);
            // "0x0085" with offset 3 becomes the address 0x0088, and sums past 0xFFFF wrap within
            // 16 bits. A reference that does not parse completely is kept as it came, for resolve
            // to judge.
            breakpoint.Name = reference.empty() || *end
                                  ? reference
                                  : Location_Hex(static_cast<uint16_t>((base + offset) & 0xFFFF));
        }
        ids.push_back(addBreakpoint(breakpoint, wanted, previous, [&](const Breakpoint &b) {
            return b.Name == breakpoint.Name;
        }));
    }
    applyBreakpoints(kind, {});
    respondBreakpoints(request, ids);
}

std::vector<Adapter::Breakpoint> Adapter::takeBreakpoints(const std::string &kind,
                                                          const std::string &path) {
    std::vector<Breakpoint> taken;
    // The predicate copies each match before it is erased, so the caller still has the old ids.
    std::erase_if(breakpoints_, [&](const Breakpoint &b) {
        if (b.Kind != kind || b.Path != path)
            return false;
        taken.push_back(b);
        return true;
    });
    return taken;
}

int Adapter::addBreakpoint(Breakpoint breakpoint, const Json &wanted,
                           const std::vector<Breakpoint> &previous,
                           const std::function<bool(const Breakpoint &)> &same) {
    const auto kept = std::find_if(previous.begin(), previous.end(), same);
    // Ids only grow, which lets applyBreakpoints use them as age. A breakpoint that keeps its id
    // keeps its claim on one of the driver's places.
    breakpoint.Id = kept != previous.end() ? kept->Id : ++lastBreakpointId_;
    // The first objection wins. A message set here makes resolve return without an address, so the
    // breakpoint is listed for the editor but is not given to the driver.
    if (!parseHitCount(wanted.value("hitCondition", ""), &breakpoint.HitCount))
        breakpoint.Message = "the hit condition must be a count of hits, such as 3";
    else if (!wanted.value("logMessage", "").empty())
        breakpoint.Message = "logpoints are not supported";
    else if (!wanted.value("condition", "").empty())
        breakpoint.Message = "conditions are not supported: use a hit count";
    breakpoints_.push_back(resolve(breakpoint));
    return breakpoint.Id;
}

void Adapter::respondBreakpoints(const Json &request, const std::vector<int> &ids) {
    Json answer = Json::array();
    // Looks entries up by id because applyBreakpoints has sorted the list. Walking ids keeps the
    // order in which the editor asked.
    for (int id : ids)
        for (const Breakpoint &b : breakpoints_)
            if (b.Id == id)
                answer.push_back(describe(b));
    protocol_.Respond(request, {{"breakpoints", answer}});
}

// Afterwards a message without an address is a refusal, while a message beside an address is a
// note from the location lookup.
Adapter::Breakpoint Adapter::resolve(Breakpoint breakpoint) {
    breakpoint.Address.reset();
    if (!breakpoint.Message.empty())
        return breakpoint;
    if (!session_) {
        breakpoint.Message = "no program: launch or attach first";
        return breakpoint;
    }
    const std::string place = breakpoint.Kind == "source"
                                  ? std::filesystem::path(breakpoint.Path).filename().string() +
                                        ":" + std::to_string(breakpoint.Line)
                                  : breakpoint.Name;
    // Without this test a reference that is not an address would be looked up as a name by
    // Location_Resolve.
    if (breakpoint.Kind == "instruction" && !Location_IsAddress(place)) {
        breakpoint.Message = "'" + place + "' is no code address";
        return breakpoint;
    }
    CodeLocation location;
    std::string error;
    if (!Location_Resolve(session_->Symbols(), place, {}, &location, &error)) {
        breakpoint.Message = error;
        return breakpoint;
    }
    breakpoint.Address = location.Address;
    breakpoint.Message = location.Note;
    // The line becomes that of the record covering the address found, so describe tells the editor
    // where the breakpoint really sits.
    if (breakpoint.Kind == "source" && session_->Symbols())
        if (const auto line = debuginfo::Lines_At(session_->Symbols()->Info, location.Address))
            breakpoint.Line = line->Line;
    return breakpoint;
}

// Rebuilds the driver's set from nothing: clear every record the host holds, then offer the
// breakpoints again in order of age. Without a session there is nothing to set, and the entries
// keep resolve's message.
void Adapter::applyBreakpoints(const std::string &answeredKind, const std::string &answeredPath) {
    if (!session_)
        return;
    std::stable_sort(breakpoints_.begin(), breakpoints_.end(),
                     [](const Breakpoint &a, const Breakpoint &b) { return a.Id < b.Id; });
    BreakpointList &list = session_->Host().Breakpoints();
    // Addresses are collected first so that the list is not changed while ForEach walks it.
    std::vector<uint32_t> set;
    list.ForEach([&](const HostBreakpoint &record) { set.push_back(record.Address); });
    for (uint32_t address : set) {
        HostBreakpoint *record = list.Find(address);
        // The driver is given the record, so it has to be told before Remove takes the record
        // away.
        driver_.AG_BreakFunc(BreakFunc_Clear, 0, &address, record);
        list.Remove(record);
    }
    for (Breakpoint &breakpoint : breakpoints_) {
        const bool wasVerified = breakpoint.Verified;
        const std::string wasMessage = breakpoint.Message;
        if (breakpoint.Address) {
            uint32_t address = tagged(*breakpoint.Address);
            // A second breakpoint at the same address counts as verified through the existing
            // record, and the older one's hit count applies.
            breakpoint.Verified = list.Find(address) != nullptr; // shared with an older one
            if (!breakpoint.Verified) {
                HostBreakpoint *record = list.Add(address, breakpoint.HitCount, {});
                // The driver holds the enabled ones to its limit: it disables the record
                // when over.
                driver_.AG_BpInfo(BpInfo_Admit, &address);
                // The record's flag is read after the admit call, which may have cleared it; Set
                // is sent only if it is still enabled.
                breakpoint.Verified =
                    (record->Flags & Bp_Enabled) != 0 &&
                    driver_.AG_BreakFunc(BreakFunc_Set, 0, &address, record) != nullptr;
                if (!breakpoint.Verified)
                    list.Remove(record);
            }
            // The refusal replaces any earlier note. Once room appears, exactly this message is
            // cleared and other messages stay.
            if (!breakpoint.Verified)
                breakpoint.Message = OverLimit;
            else if (breakpoint.Message == OverLimit)
                breakpoint.Message.clear();
        }
        // Breakpoints in the answered request reach the editor in the response, others need an
        // event. For example, removing one in main.c can make room for a waiting function
        // breakpoint, which is then announced as changed.
        const bool answered = breakpoint.Kind == answeredKind &&
                              (answeredKind != "source" || breakpoint.Path == answeredPath);
        if (!answered && (wasVerified != breakpoint.Verified || wasMessage != breakpoint.Message))
            protocol_.Event("breakpoint",
                            {{"reason", "changed"}, {"breakpoint", describe(breakpoint)}});
    }
}

Json Adapter::describe(const Breakpoint &breakpoint) const {
    Json described = {{"id", breakpoint.Id}, {"verified", breakpoint.Verified}};
    if (!breakpoint.Message.empty())
        described["message"] = breakpoint.Message;
    if (breakpoint.Address)
        described["instructionReference"] = Location_Hex(*breakpoint.Address);
    if (breakpoint.Kind == "source") {
        described["line"] = breakpoint.Line;
        described["source"] = {{"path", breakpoint.Path}};
    }
    return described;
}

// An entry without an address cannot match, and unverified ones are skipped because the driver
// does not hold them. Where several share an address, the first in id order is reported.
const Adapter::Breakpoint *Adapter::breakpointAt(uint16_t address) const {
    for (const Breakpoint &breakpoint : breakpoints_)
        if (breakpoint.Verified && breakpoint.Address == address)
            return &breakpoint;
    return nullptr;
}

} // namespace dap
