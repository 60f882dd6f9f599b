// connect, reset and help.
#include "host/commands/commands.h"
#include "host/help_text.h"
#include "host/output.h"
#include "host/session.h"

namespace {

// Leaves *error untouched on success, so the prepare functions below can pass their own error
// straight through.
bool noArguments(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.empty())
        return true;
    *error = "takes no arguments";
    return false;
}

} // namespace

CommandAction Target_PrepareConnect(const CommandArguments &arguments, std::string *error) {
    if (!noArguments(arguments, error))
        return {};
    // Arguments are checked before this point, and the driver is touched only when the returned
    // action runs with a session. An empty action means the command was refused and *error says
    // why.
    return [](Session &session) {
        const DriverEntryPoints &driver = session.Driver();
        // Each flag is read once into a local, so the printed status and the result record show
        // the same reading.
        const bool ready = driver.ICE_IsRY();
        const bool interrupt = driver.ICE_IsINT();
        const bool reset = driver.ICE_IsRESET();
        const bool inIce = driver.ICE_IsEnterICE();
        const unsigned pc = driver.ICE_ReadPC();
        Output_Print("status: RY=%d INT=%d RESET=%d EnterICE=%d\n", ready, interrupt, reset, inIce);
        Output_Print("PC: 0x%04X\n", pc);
        Result_SetRecord("status", Commands_StatusRecord(ready, interrupt, reset, inIce));
        Result_Set("pc", int64_t{pc});
        return true;
    };
}

CommandAction Target_PrepareReset(const CommandArguments &arguments, std::string *error) {
    if (!noArguments(arguments, error))
        return {};
    return [](Session &session) {
        session.Driver().AG_Init(AgInit_ResetTarget, nullptr);
        return true;
    };
}

// With no name the action prints the command list, with one it prints that command's help. A
// second name or an unknown one is refused here, before an action exists.
CommandAction Target_PrepareHelp(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.empty())
        return [](Session &) {
            Output_Text(Help_CommandList(Help_Columns()).c_str());
            return true;
        };
    if (arguments.Values.size() > 1) {
        *error = "takes one command at most";
        return {};
    }
    const CommandRow *row = Command_Find(arguments.Values[0]);
    if (!row) {
        *error = "no command '" + arguments.Values[0] + "' (help lists them)";
        return {};
    }
    // The action keeps only the pointer, so the row must outlive it.
    return [row](Session &) {
        Output_Text(Help_Command(*row, Help_Columns()).c_str());
        return true;
    };
}
