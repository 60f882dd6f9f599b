// break, delete and breaks: the host's breakpoint list, kept as the debugger host keeps it.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/session.h"

#include <cstdio>
#include <limits>

namespace {

struct BreakRequest {
    TargetAddress Address;
    uint32_t Count = 1;
    std::string Command;
};

std::string codeText(uint32_t address) {
    return Address_Text(TargetAddress{&Space_Code, address & 0xFFFF});
}

bool setBreak(Session &session, const BreakRequest &request) {
    BreakpointList &list = session.Host().Breakpoints();
    uint32_t address = request.Address.Tagged();
    const std::string where = Address_Text(request.Address);
    if (list.Find(address)) {
        std::fprintf(stderr, "qbhost: break: a breakpoint is already set at %s\n", where.c_str());
        return false;
    }
    HostBreakpoint *record = list.Add(address, request.Count, request.Command);
    // The driver holds the enabled ones to its limit: it disables the record when over.
    session.Driver().AG_BpInfo(BpInfo_Admit, &address);
    const bool admitted = (record->Flags & Bp_Enabled) != 0;
    const bool accepted =
        admitted && session.Driver().AG_BreakFunc(BreakFunc_Set, 0, &address, record) != nullptr;
    if (!accepted) {
        list.Remove(record);
        std::fprintf(stderr, "qbhost: break: the driver refused the breakpoint at %s\n",
                     where.c_str());
        return false;
    }
    std::printf("breakpoint at %s\n", where.c_str());
    return true;
}

bool deleteBreak(Session &session, const TargetAddress &where) {
    BreakpointList &list = session.Host().Breakpoints();
    uint32_t address = where.Tagged();
    HostBreakpoint *record = list.Find(address);
    if (!record) {
        std::fprintf(stderr, "qbhost: delete: no breakpoint at %s\n", Address_Text(where).c_str());
        return false;
    }
    session.Driver().AG_BreakFunc(BreakFunc_Clear, 0, &address, record);
    list.Remove(record);
    std::printf("breakpoint at %s deleted\n", Address_Text(where).c_str());
    return true;
}

bool listBreaks(Session &session) {
    bool any = false;
    session.Host().Breakpoints().ForEach([&any](const HostBreakpoint &record) {
        any = true;
        std::printf("%s  %s  count %u", codeText(record.Address).c_str(),
                    record.Flags & Bp_Enabled ? "enabled" : "disabled",
                    static_cast<unsigned>(record.Count));
        if (record.Command)
            std::printf("  command \"%s\"", record.Command);
        std::printf("\n");
    });
    if (!any)
        std::printf("no breakpoints\n");
    return true;
}

bool oneAddress(const CommandArguments &arguments, TargetAddress *address, std::string *error) {
    if (arguments.Values.size() != 1) {
        *error = "takes one code address";
        return false;
    }
    return Argument_CodeAddress(arguments.Values[0], address, error);
}

} // namespace

CommandAction Breakpoints_PrepareBreak(const CommandArguments &arguments, std::string *error) {
    BreakRequest request;
    if (!oneAddress(arguments, &request.Address, error))
        return {};
    for (const auto &[name, value] : arguments.Options) {
        if (name == "--count") {
            int64_t count = 0;
            if (!Argument_Number(value, 1, std::numeric_limits<int32_t>::max(), &count)) {
                *error = "bad count '" + value + "' (1 or more)";
                return {};
            }
            request.Count = static_cast<uint32_t>(count);
        } else {
            request.Command = value;
        }
    }
    return [request](Session &session) { return setBreak(session, request); };
}

CommandAction Breakpoints_PrepareDelete(const CommandArguments &arguments, std::string *error) {
    TargetAddress address{};
    if (!oneAddress(arguments, &address, error))
        return {};
    return [address](Session &session) { return deleteBreak(session, address); };
}

CommandAction Breakpoints_PrepareList(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return listBreaks;
}
