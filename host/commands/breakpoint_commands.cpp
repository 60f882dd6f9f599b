// break, delete and breaks: the host's breakpoint list, kept as the debugger host keeps it,
// numbered, at locations the debug records name.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/output.h"
#include "host/session.h"
#include "host/source/location.h"

#include <cctype>
#include <limits>

namespace {

// Sets, deletes and lists breakpoints for three commands. Each prepare function checks the
// arguments and returns an action, and only that action touches the session or resolves a
// location. The actions share the list from session.Host().Breakpoints(), and the driver is handed
// the same records, so list and driver have to change together. Setting adds the record first and
// takes it out again if the driver refuses; deleting clears the driver first and drops the record
// last.
struct BreakRequest {
    std::string Location;
    // Stays 1 when no --count is given.
    uint32_t Count = 1;
    std::string Command;
};

// The list is searched and filled by this tagged form, not by the bare 16-bit address. Masking
// with 0xFFFF gives the bare address back.
uint32_t tagged(uint16_t address) { return TargetAddress{&Space_Code, address}.Tagged(); }

// Takes a tagged or a bare address, since the mask keeps just the low 16 bits; deleteBreak passes
// a bare one in its error message.
std::string codeText(uint32_t address) {
    return Address_Text(TargetAddress{&Space_Code, address & 0xFFFF});
}

// "tick () at fw.c:16" after the address, when the records know the place.
std::string placeText(const Session &session, uint32_t address) {
    const PlaceDescription place =
        Location_Describe(session.Symbols(), static_cast<uint16_t>(address & 0xFFFF));
    // The two leading blanks belong to the text, so callers can append it straight after the
    // address and get nothing extra when the place is unknown.
    return place.Function.empty() ? "" : "  " + Location_Text(place, address & 0xFFFF);
}

bool setBreak(Session &session, const BreakRequest &request) {
    uint16_t where = 0;
    if (!Commands_Location(session, "break", request.Location, &where))
        return false;
    BreakpointList &list = session.Host().Breakpoints();
    uint32_t address = tagged(where);
    // Compares resolved addresses, so a function name and a source line that lead to the same
    // address count as the same breakpoint.
    if (list.Find(address)) {
        Output_Error("break: a breakpoint is already set at %s", codeText(address).c_str());
        return false;
    }
    // The record has to be in the list before the driver is asked: the admit call gets just the
    // address, and its verdict is read from the record's flags.
    HostBreakpoint *record = list.Add(address, request.Count, request.Command);
    // The driver holds the enabled ones to its limit: it disables the record when over.
    session.Driver().AG_BpInfo(BpInfo_Admit, &address);
    const bool admitted = (record->Flags & Bp_Enabled) != 0;
    // A record that was not admitted never reaches the set call, because && stops at the first
    // false.
    const bool accepted =
        admitted && session.Driver().AG_BreakFunc(BreakFunc_Set, 0, &address, record) != nullptr;
    // Both refusals end here. Taking the record out keeps the list from showing a breakpoint the
    // driver does not hold.
    if (!accepted) {
        list.Remove(record);
        Output_Error("break: the driver refused the breakpoint at %s", codeText(address).c_str());
        return false;
    }
    Result_Set("breakpoint", int64_t{list.NumberOf(*record)});
    Result_Set("address", int64_t{where});
    Output_Print("breakpoint %d at %s%s\n", list.NumberOf(*record), codeText(address).c_str(),
                 placeText(session, address).c_str());
    return true;
}

// True for one to eight digits. The limit keeps std::stoi in range, the largest value being
// 99999999; longer digit strings are treated as locations.
bool isNumber(const std::string &text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty() && text.size() < 9;
}

bool deleteBreak(Session &session, const std::string &which) {
    BreakpointList &list = session.Host().Breakpoints();
    HostBreakpoint *record = nullptr;
    // Digits alone mean a breakpoint number, so "12" is looked up as number 12 and not as an
    // address.
    if (isNumber(which)) {
        record = list.FindNumber(std::stoi(which));
        if (!record) {
            Output_Error("delete: no breakpoint number %s", which.c_str());
            return false;
        }
    } else {
        uint16_t where = 0;
        if (!Commands_Location(session, "delete", which, &where))
            return false;
        record = list.Find(tagged(where));
        if (!record) {
            Output_Error("delete: no breakpoint at %s", codeText(where).c_str());
            return false;
        }
    }
    // Address and number are copied now because the messages below need them after the record has
    // left the list.
    uint32_t address = record->Address;
    const int number = list.NumberOf(*record);
    // The driver call is given the record itself, so it must come before Remove.
    session.Driver().AG_BreakFunc(BreakFunc_Clear, 0, &address, record);
    list.Remove(record);
    Result_Set("breakpoint", int64_t{number});
    Result_Set("address", int64_t{address & 0xFFFF});
    Output_Print("breakpoint %d at %s deleted\n", number, codeText(address).c_str());
    return true;
}

bool listBreaks(Session &session) {
    bool any = false;
    const BreakpointList &list = session.Host().Breakpoints();
    list.ForEach([&](const HostBreakpoint &record) {
        any = true;
        Output_Print("%d  %s%s  %s  count %u", list.NumberOf(record),
                     codeText(record.Address).c_str(), placeText(session, record.Address).c_str(),
                     record.Flags & Bp_Enabled ? "enabled" : "disabled",
                     static_cast<unsigned>(record.Count));
        // Command is null for a breakpoint without one; the printed text and the result field are
        // then both left out.
        if (record.Command)
            Output_Print("  command \"%s\"", record.Command);
        Output_Print("\n");
        ResultRecord item{{"number", int64_t{list.NumberOf(record)}},
                          {"address", int64_t{record.Address & 0xFFFF}},
                          {"enabled", (record.Flags & Bp_Enabled) != 0},
                          {"count", int64_t{record.Count}}};
        if (record.Command)
            item.emplace_back("command", std::string(record.Command));
        Result_AddRecord("breakpoints", item);
    });
    // A tool reads an empty list rather than no field.
    if (!any)
        Result_AddRecord("breakpoints", {});
    if (!any)
        Output_Print("no breakpoints\n");
    return true;
}

// Wants exactly one value, then checks its form only; whether a name or line exists shows when the
// action runs.
bool oneLocation(const CommandArguments &arguments, std::string *location, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one location";
        return false;
    }
    *location = arguments.Values[0];
    return Commands_CheckLocation(*location, error);
}

} // namespace

CommandAction Breakpoints_PrepareBreak(const CommandArguments &arguments, std::string *error) {
    BreakRequest request;
    if (!oneLocation(arguments, &request.Location, error))
        return {};
    for (const auto &[name, value] : arguments.Options) {
        // Any option other than --count is stored as the command text, so a further option would
        // need a branch of its own here. When an option is repeated, the last one wins.
        if (name == "--count") {
            int64_t count = 0;
            // Accepts 1 to 2147483647, so the cast to uint32_t below cannot lose anything.
            if (!Argument_Number(value, 1, std::numeric_limits<int32_t>::max(), &count)) {
                *error = "bad count '" + value + "' (1 or more)";
                return {};
            }
            request.Count = static_cast<uint32_t>(count);
        } else {
            request.Command = value;
        }
    }
    // The request is captured by copy, so the action does not depend on the arguments still
    // existing when it runs.
    return [request](Session &session) { return setBreak(session, request); };
}

CommandAction Breakpoints_PrepareDelete(const CommandArguments &arguments, std::string *error) {
    std::string which;
    if (!oneLocation(arguments, &which, error))
        return {};
    return [which](Session &session) { return deleteBreak(session, which); };
}

CommandAction Breakpoints_PrepareList(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    // There is nothing to bind, so the plain function serves as the action.
    return listBreaks;
}
