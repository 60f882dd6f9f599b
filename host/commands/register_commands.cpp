// regs and reg: the register window as the debugger host draws and edits it.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/output.h"
#include "host/register_window.h"
#include "host/result_fields.h"
#include "host/session.h"

namespace {

// The largest value of items narrower or wider than a byte, by their name in the window.
struct ItemLimit {
    const char *Name;
    uint32_t Largest;
};
constexpr ItemLimit Limits[] = {
    {"dptr", 0xFFFF}, {"pc", 0xFFFF}, {"lpc", 0xFFFFF}, {"rs", 3}, {"p", 1},
    {"f1", 1},        {"ov", 1},      {"f0", 1},        {"ac", 1}, {"cy", 1},
};

// The name must already be in lower case, as RegisterWindow_Key gives it, because the comparison
// is exact. A name not in the table is taken for a byte.
uint32_t largestValue(const std::string &lowerName) {
    for (const ItemLimit &limit : Limits)
        if (lowerName == limit.Name)
            return limit.Largest;
    return 0xFF;
}

bool show(Session &session) {
    RegViewHeader *header = Commands_RegisterView(session, "regs");
    if (!header)
        return false;
    RegisterWindow window(header);
    if (!Commands_Redraw(session, window))
        return false;
    ResultRecord registers;
    for (const RegViewItem *item : window.Items()) {
        Output_Print("%s\n", RegisterWindow_Line(*item).c_str());
        // The PC items hold a tagged code address: a tool wants the address alone.
        const uint32_t value = item->IsPC ? item->Shown & 0xFFFFFF : item->Shown;
        registers.emplace_back(RegisterWindow_Key(RegisterWindow_Name(*item)), int64_t{value});
    }
    Result_SetRecord("registers", registers);
    // Taken from the host and cut to 16 bits, apart from the PC items in the record above, which
    // keep 24 bits.
    Result_Set("pc", int64_t{session.Host().CurrentPC() & 0xFFFF});
    return true;
}

// The value can be judged only once the item is known, so the window is refreshed and searched
// first. Each check returns before window.Write, so a bad name or value changes no register.
bool set(Session &session, const std::string &name, const std::string &valueText) {
    RegViewHeader *header = Commands_RegisterView(session, "reg");
    if (!header)
        return false;
    RegisterWindow window(header);
    // The window's copy is stale after connect and after a run: refreshed first, the write
    // keeps the registers it does not change, the PC among them.
    window.Refresh();
    if (!session.Answered())
        return false;
    RegViewItem *item = window.Find(name);
    if (!item) {
        Output_Error("reg: no register '%s' (regs lists them)", name.c_str());
        return false;
    }
    const std::string lowerName = RegisterWindow_Key(RegisterWindow_Name(*item));
    uint32_t value = 0;
    // The PC takes whatever Argument_CodeAddress accepts and is written in its tagged form; the
    // other items take a plain number within their limit.
    if (item->Id == RegViewId_PC) {
        TargetAddress address{};
        std::string error;
        if (!Argument_CodeAddress(valueText, &address, &error)) {
            Output_Error("reg: %s", error.c_str());
            return false;
        }
        value = address.Tagged();
    } else {
        int64_t number = 0;
        const uint32_t largest = largestValue(lowerName);
        // For example, 2 for cy is refused with the range 0 to 0x1, while 2 for rs passes, as its
        // limit is 3.
        if (!Argument_Number(valueText, 0, largest, &number)) {
            Output_Error("reg: bad value '%s' for %s (0 to 0x%X)", valueText.c_str(),
                         lowerName.c_str(), static_cast<unsigned>(largest));
            return false;
        }
        value = static_cast<uint32_t>(number);
    }
    // Write fails both when the target does not answer and when the item cannot be written.
    // Answered() is asked first, so that a lost connection is not reported as a read-only
    // register.
    if (!window.Write(item, value)) {
        if (!session.Answered())
            return false;
        Output_Error("reg: %s is read-only", lowerName.c_str());
        return false;
    }
    // Fetched again, so that the line printed comes from the refreshed window and not from the
    // value typed. The item pointer found earlier is still used afterwards, so Refresh must keep
    // the items in place.
    window.Refresh();
    window.FormatAll();
    if (!session.Answered())
        return false;
    Output_Print("%s\n", RegisterWindow_Line(*item).c_str());
    return true;
}

} // namespace

// Null means that the message has already been printed under the caller's command word; callers
// just return false.
RegViewHeader *Commands_RegisterView(Session &session, const char *word) {
    RegViewHeader *header = session.Host().RegisterView();
    if (!header)
        Output_Error("%s: the driver handed over no register window", word);
    return header;
}

// The order matters: formatting works on the values just fetched. False means the session did not
// answer, and the caller must not print the window.
bool Commands_Redraw(Session &session, RegisterWindow &window) {
    window.Refresh();
    window.FormatAll();
    return session.Answered();
}

CommandAction Registers_PrepareShow(const CommandArguments &arguments, std::string *error) {
    if (!arguments.Values.empty()) {
        *error = "takes no arguments";
        return {};
    }
    return show;
}

CommandAction Registers_PrepareSet(const CommandArguments &arguments, std::string *error) {
    if (arguments.Values.size() != 2) {
        *error = "takes NAME VALUE";
        return {};
    }
    // Both are kept as text, since the register names and their limits can be checked only against
    // the window of a running session.
    const std::string name = arguments.Values[0];
    const std::string value = arguments.Values[1];
    return [name, value](Session &session) { return set(session, name, value); };
}
