// step, go and stop: the target run through the driver, the changed registers shown after.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/interrupt.h"
#include "host/register_window.h"
#include "host/session.h"

#include <cstdio>
#include <limits>

namespace {

// Steps or runs the target, then shows where it stopped and what changed on the way.
bool runTarget(Session &session, const char *word, uint32_t code, uint32_t count,
               uint32_t untilAddress) {
    RegViewHeader *header = Commands_RegisterView(session, word);
    if (!header)
        return false;
    RegisterWindow window(header);
    // Drawn once before the run, so that the window marks what the run changed.
    if (!Commands_Redraw(session, window))
        return false;
    std::string announcement;
    if (code == GoStep_GoUntil)
        announcement = "running until " +
                       Address_Text(TargetAddress{&Space_Code, untilAddress & 0xFFFF}) +
                       " (Ctrl-C stops it)";
    else if (code == GoStep_Go)
        announcement = "running (Ctrl-C stops it)";
    const bool stopped = session.Host().RunTarget(
        code, count, &untilAddress, announcement.empty() ? nullptr : announcement.c_str());
    if (Interrupt_QuitRequested() || !session.Answered())
        return false;
    if (stopped)
        std::printf("stopped\n");
    if (!Commands_Redraw(session, window))
        return false;
    std::printf("PC: 0x%04X\n", static_cast<unsigned>(session.Host().CurrentPC() & 0xFFFF));
    for (const RegViewItem *item : window.Items())
        if (item->Changed)
            std::printf("%s\n", RegisterWindow_Line(*item).c_str());
    return true;
}

} // namespace

CommandAction Execution_PrepareStep(const CommandArguments &arguments, std::string *error) {
    int64_t count = 1;
    if (arguments.Values.size() > 1) {
        *error = "takes [N]";
        return {};
    }
    if (arguments.Values.size() == 1 &&
        !Argument_Number(arguments.Values[0], 1, std::numeric_limits<int32_t>::max(), &count)) {
        *error = "bad count '" + arguments.Values[0] + "' (1 or more)";
        return {};
    }
    return [count](Session &session) {
        return runTarget(session, "step", GoStep_Step, static_cast<uint32_t>(count), 0);
    };
}

CommandAction Execution_PrepareGo(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() > 1) {
        *error = "takes [ADDR]";
        return {};
    }
    if (arguments.Values.empty())
        return [](Session &session) { return runTarget(session, "go", GoStep_Go, 0, 0); };
    TargetAddress address{};
    if (!Argument_CodeAddress(arguments.Values[0], &address, error))
        return {};
    return [address](Session &session) {
        return runTarget(session, "go", GoStep_GoUntil, 0, address.Tagged());
    };
}

CommandAction Execution_PrepareStop(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return [](Session &session) {
        session.Driver().AG_GoStep(GoStep_Stop, 0, nullptr);
        std::printf("stop requested: the next step or go ends at once\n");
        return true;
    };
}
