// stepi, step, next, finish, go, until and stop: the target run through the driver, by
// instructions or by C lines; then where it stopped.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/interrupt.h"
#include "host/output.h"
#include "host/register_window.h"
#include "host/result_fields.h"
#include "host/session.h"
#include "host/source/location.h"
#include "host/source/stepping.h"

#include <limits>

namespace {

std::string functionAt(Session &session, uint32_t pc) {
    return Location_Describe(session.Symbols(), static_cast<uint16_t>(pc & 0xFFFF)).Function;
}

// The breakpoint at pc, or null.
const HostBreakpoint *breakpointAt(Session &session, uint32_t pc) {
    return session.Host().Breakpoints().Find(TargetAddress{&Space_Code, pc & 0xFFFF}.Tagged());
}

// Why the target stopped, for a tool: the breakpoint hit, else the reason ("stopRequest", or
// the end of what was asked: "step", "return", "location", "halted" when a go ends by itself);
// a stop at the time-out is told as that.
void reportReason(Session &session, const char *reason, const HostBreakpoint *hit) {
    if (session.Host().TimedOut()) {
        Result_Set("stopReason", std::string("timeOut"));
        return;
    }
    Result_Set("stopReason", std::string(hit ? "breakpoint" : reason));
    if (hit)
        Result_Set("breakpoint", int64_t{session.Host().Breakpoints().NumberOf(*hit)});
}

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
    const std::string before = functionAt(session, session.Host().CurrentPC());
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
        Output_Print("stopped\n");
    if (!Commands_Redraw(session, window))
        return false;
    const uint32_t pc = session.Host().CurrentPC();
    const char *done = code == GoStep_Step      ? "step"
                       : code == GoStep_GoUntil ? "location"
                                                : "halted";
    // An instruction step onto a breakpoint's address is no hit.
    reportReason(session, stopped ? "stopRequest" : done,
                 stopped || code == GoStep_Step ? nullptr : breakpointAt(session, pc));
    Output_Print("PC: 0x%04X\n", static_cast<unsigned>(pc & 0xFFFF));
    for (const RegViewItem *item : window.Items())
        if (item->Changed)
            Output_Print("%s\n", RegisterWindow_Line(*item).c_str());
    Commands_ShowStop(session, static_cast<uint16_t>(pc & 0xFFFF),
                      code != GoStep_Step || functionAt(session, pc) != before);
    return true;
}

bool takeCount(const CommandArguments &arguments, int64_t *count, std::string *error) {
    *count = 1;
    if (arguments.Values.size() > 1) {
        *error = "takes [N]";
        return false;
    }
    if (arguments.Values.size() == 1 &&
        !Argument_Number(arguments.Values[0], 1, std::numeric_limits<int32_t>::max(), count)) {
        *error = "bad count '" + arguments.Values[0] + "' (1 or more)";
        return false;
    }
    return true;
}

// Reports the end of a source-level run, done the reason when it ended as asked; false when
// it failed.
bool showEnd(Session &session, RunEnd end, const std::string &before, const char *done) {
    if (end == RunEnd::Failed)
        return false;
    const uint32_t pc = session.Host().CurrentPC();
    // Elsewhere: a breakpoint on the way, as gdb names it; else a stop request.
    const HostBreakpoint *hit = end == RunEnd::Elsewhere ? breakpointAt(session, pc) : nullptr;
    if (hit)
        Output_Print("Breakpoint %d, ", session.Host().Breakpoints().NumberOf(*hit));
    else if (end == RunEnd::Elsewhere)
        Output_Print("stopped\n");
    reportReason(session, end == RunEnd::Elsewhere ? "stopRequest" : done, hit);
    Commands_ShowStop(session, static_cast<uint16_t>(pc & 0xFFFF),
                      end == RunEnd::Elsewhere || functionAt(session, pc) != before);
    return true;
}

bool stepLines(Session &session, const char *word, bool into, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const std::string before = functionAt(session, session.Host().CurrentPC());
        const RunEnd end = Stepping_Line(session, into);
        if (end == RunEnd::NoLine) {
            if (session.FirstLinelessStep())
                Output_Error("%s: no line record at the PC: stepping by instructions", word);
            if (!runTarget(session, word, GoStep_Step, 1, 0))
                return false;
            continue;
        }
        if (!showEnd(session, end, before, "step"))
            return false;
        if (end != RunEnd::Done)
            break;
    }
    return true;
}

} // namespace

CommandAction Execution_PrepareStepInstruction(const CommandArguments &arguments,
                                               std::string *error) {
    int64_t count = 1;
    if (!takeCount(arguments, &count, error))
        return {};
    return [count](Session &session) {
        return runTarget(session, "stepi", GoStep_Step, static_cast<uint32_t>(count), 0);
    };
}

CommandAction Execution_PrepareStep(const CommandArguments &arguments, std::string *error) {
    int64_t count = 1;
    if (!takeCount(arguments, &count, error))
        return {};
    return [count](Session &session) {
        return stepLines(session, "step", true, static_cast<uint32_t>(count));
    };
}

CommandAction Execution_PrepareNext(const CommandArguments &arguments, std::string *error) {
    int64_t count = 1;
    if (!takeCount(arguments, &count, error))
        return {};
    return [count](Session &session) {
        return stepLines(session, "next", false, static_cast<uint32_t>(count));
    };
}

CommandAction Execution_PrepareFinish(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return [](Session &session) {
        const uint32_t pc = session.Host().CurrentPC();
        const PlaceDescription place =
            Location_Describe(session.Symbols(), static_cast<uint16_t>(pc & 0xFFFF));
        Output_Print("Run till exit from #0  %s\n",
                     Location_Text(place, static_cast<uint16_t>(pc & 0xFFFF)).c_str());
        const RunEnd end = Stepping_Finish(session);
        if (end == RunEnd::NoLine) {
            Output_Error("finish: no caller found on the stack");
            return false;
        }
        // The caller's frame is always a new one, even in a recursive function.
        return showEnd(session, end, {}, "return");
    };
}

CommandAction Execution_PrepareGo(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() > 1) {
        *error = "takes [LOCATION]";
        return {};
    }
    if (arguments.Values.empty())
        return [](Session &session) { return runTarget(session, "go", GoStep_Go, 0, 0); };
    const std::string location = arguments.Values[0];
    if (!Commands_CheckLocation(location, error))
        return {};
    return [location](Session &session) {
        uint16_t address = 0;
        return Commands_Location(session, "go", location, &address) &&
               runTarget(session, "go", GoStep_GoUntil, 0,
                         TargetAddress{&Space_Code, address}.Tagged());
    };
}

CommandAction Execution_PrepareStop(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return [](Session &session) {
        session.Driver().AG_GoStep(GoStep_Stop, 0, nullptr);
        Output_Print("stop requested: the next step or go ends at once\n");
        return true;
    };
}
