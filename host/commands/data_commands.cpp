// print, set var and info: the program's variables, registers and records by name.
#include "host/commands/commands.h"
#include "host/debuginfo/functions.h"
#include "host/debuginfo/symbols.h"
#include "host/debuginfo/types.h"
#include "host/output.h"
#include "host/session.h"
#include "host/source/evaluation.h"
#include "host/source/location.h"
#include "host/source/parameters.h"
#include "host/source/target.h"

namespace {

// Prints, assigns and lists the program's variables, arguments and functions by name. Prepare
// functions rebuild an expression from the words of the command line and return actions that hand
// it to the evaluation functions. The info action picks a show function by its first word, after
// making sure symbols are loaded, which showLocals and showArguments rely on. Where an evaluation
// fails, session.Answered() tells a bad expression, whose reason is reported, from a probe that
// fell silent.
std::string joined(const std::vector<std::string> &words, size_t first) {
    std::string text;
    // Puts one blank between words: {"var", "x", "=", "5"} from index 1 gives "x = 5". With first
    // at or past the end the loop does not run and the text stays empty.
    for (size_t i = first; i < words.size(); ++i)
        text += (text.empty() ? "" : " ") + words[i];
    return text;
}

// Shared by both print commands, which differ only in the radix bound into the action.
CommandAction preparePrint(const CommandArguments &arguments, debuginfo::Radix radix,
                           std::string *error) {
    const std::string expression = joined(arguments.Values, 0);
    if (expression.empty()) {
        *error = "takes EXPR";
        return {};
    }
    return [expression, radix](Session &session) {
        std::string text, reason;
        if (!Evaluation_Print(session, expression, radix, &text, &reason)) {
            // The reason is worth printing only if the probe answered; otherwise the evaluation
            // failed for lack of data, not because of the expression.
            if (session.Answered())
                Output_Error("print: %s", reason.c_str());
            return false;
        }
        // The number is taken after the evaluation succeeded, so a failed print does not use one
        // up.
        const int number = session.NextValueNumber();
        Output_Print("$%d = %s\n", number, text.c_str());
        Result_Set("valueNumber", int64_t{number});
        Result_Set("value", text);
        return true;
    };
}

// "name = value", or why there is none; false when the probe did not answer.
bool showValue(Session &session, const std::string &name) {
    std::string text, reason;
    if (Evaluation_Print(session, name, debuginfo::Radix::Natural, &text, &reason))
        Output_Print("%s = %s\n", name.c_str(), text.c_str());
    else if (!session.Answered())
        return false;
    else
        Output_Print("%s = <%s>\n", name.c_str(), reason.c_str());
    // A variable that cannot be evaluated still counts as shown, so a listing goes on to the next
    // name; only a silent probe ends it.
    return true;
}

bool showLocals(Session &session) {
    // Used below without a null check: Data_PrepareInfo calls this only when symbols are loaded.
    const Program *program = session.Symbols();
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return false;
    bool any = false;
    // Visibility depends on the PC just read, so the list fits the place where the program stands.
    // Symbols of other scopes come along and are skipped.
    for (const debuginfo::Symbol *symbol :
         debuginfo::Symbols_Visible(program->Info, registers.PC)) {
        if (symbol->Scope != debuginfo::SymbolScope::Local)
            continue;
        any = true;
        if (!showValue(session, symbol->Name))
            return false;
    }
    if (!any)
        Output_Print("No locals.\n");
    return true;
}

bool showArguments(Session &session) {
    const Program *program = session.Symbols();
    TargetRegisters registers;
    if (!Target_ReadRegisters(session, &registers))
        return false;
    const debuginfo::Function *function = debuginfo::Functions_At(program->Info, registers.PC);
    // A PC outside the known functions is an answer, not a failure, so the command still succeeds.
    if (!function) {
        Output_Print("No symbol table info available.\n");
        return true;
    }
    const std::optional<std::vector<std::string>> names = Parameters_Names(*program, *function);
    // No value means the names could not be found out, which fails the command; an empty list
    // means the function has no parameters, which does not.
    if (!names) {
        Output_Error("info: the parameters of %s are named only in its source, which "
                     "is not found (--source-dir DIR)",
                     function->Name.c_str());
        return false;
    }
    if (names->empty())
        Output_Print("No arguments.\n");
    for (const std::string &name : *names)
        if (!showValue(session, name))
            return false;
    return true;
}

bool showFunctions(const Program &program, const std::string &pattern) {
    std::vector<const debuginfo::Function *> found;
    std::string error;
    // Fails on the pattern itself. A good pattern that matches nothing prints nothing and
    // succeeds.
    if (!debuginfo::Functions_Matching(program.Info, pattern, &found, &error)) {
        Output_Error("info: %s", error.c_str());
        return false;
    }
    // Entry address and type are optional and print as nothing when the records lack them. The
    // temporary strings behind c_str() live until the whole print call ends, so they must stay
    // inside it.
    for (const debuginfo::Function *function : found)
        Output_Print("%s  %s%s ();\n",
                     function->Entry ? Location_Hex(*function->Entry).c_str() : "",
                     function->Type && function->Type->Element
                         ? (debuginfo::Types_Name(*function->Type->Element) + " ").c_str()
                         : "",
                     function->Name.c_str());
    return true;
}

bool showVariables(const Program &program, const std::string &pattern) {
    std::vector<const debuginfo::Symbol *> found;
    std::string error;
    if (!debuginfo::Symbols_Matching(program.Info, pattern, &found, &error)) {
        Output_Error("info: %s", error.c_str());
        return false;
    }
    // A symbol without a type is still listed, with "?" in its place.
    for (const debuginfo::Symbol *symbol : found)
        Output_Print("%s %s;\n", symbol->Type ? debuginfo::Types_Name(*symbol->Type).c_str() : "?",
                     symbol->Name.c_str());
    return true;
}

bool showLine(Session &session, const std::string &location) {
    uint16_t address = 0;
    if (!Commands_Location(session, "info", location, &address))
        return false;
    // The place is described from the resolved address, not from the text given, so when a line
    // without code was moved, the line printed is the one moved to.
    const PlaceDescription place = Location_Describe(session.Symbols(), address);
    if (place.File.empty())
        Output_Print("No line number information available for address %s\n",
                     Location_Hex(address).c_str());
    else
        Output_Print("Line %d of \"%s\" starts at address %s <%s>.\n", place.Line,
                     place.File.c_str(), Location_Hex(address).c_str(), place.Function.c_str());
    return true;
}

} // namespace

CommandAction Data_PreparePrint(const CommandArguments &arguments, std::string *error) {
    return preparePrint(arguments, debuginfo::Radix::Natural, error);
}

CommandAction Data_PreparePrintHex(const CommandArguments &arguments, std::string *error) {
    return preparePrint(arguments, debuginfo::Radix::Hex, error);
}

CommandAction Data_PrepareSet(const CommandArguments &arguments, std::string *error) {
    // Without the leading word "var" the assignment is left empty, so the missing "=" below
    // reports both mistakes with one message.
    const std::string assignment =
        arguments.Values.empty() || arguments.Values[0] != "var" ? "" : joined(arguments.Values, 1);
    // Splits at the first "=": "x = a == b" gives the name "x" and the value "a == b".
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        *error = "takes var NAME = VALUE";
        return {};
    }
    // Text of blanks only becomes empty: the first erase removes it all, and npos + 1 wraps to 0
    // in the second, which is valid on an empty string.
    auto trimmed = [](std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    const std::string name = trimmed(assignment.substr(0, equals));
    const std::string value = trimmed(assignment.substr(equals + 1));
    return [name, value](Session &session) {
        std::string reason;
        if (!Evaluation_Assign(session, name, value, &reason)) {
            if (session.Answered())
                Output_Error("set: %s", reason.c_str());
            return false;
        }
        return true;
    };
}

CommandAction Data_PrepareInfo(const CommandArguments &arguments, std::string *error) {
    const std::vector<std::string> &values = arguments.Values;
    const std::string what = values.empty() ? "" : values[0];
    const std::string pattern = values.size() > 1 ? values[1] : "";
    // A missing first word is empty and matches none of the five, so it is refused here too.
    // functions and variables may have one pattern, line must have its location, and locals and
    // args stand alone.
    if (values.size() > 2 ||
        (what != "locals" && what != "args" && what != "functions" && what != "variables" &&
         what != "line") ||
        ((what == "locals" || what == "args") && values.size() > 1) ||
        (what == "line" && values.size() != 2)) {
        *error = "takes locals, args, functions [REGEX], variables [REGEX] or line LOCATION";
        return {};
    }
    // A malformed address is refused before anything runs, while a bad regular expression shows
    // only when the action searches with it.
    if (what == "line" && !Commands_CheckLocation(pattern, error))
        return {};
    return [what, pattern](Session &session) {
        // Looked up when the action runs, so symbols loaded after the command was prepared are
        // seen.
        const Program *program = session.Symbols();
        if (!program) {
            Output_Error("info: no symbols (symbols FILE.cdb)");
            return false;
        }
        if (what == "locals")
            return showLocals(session);
        if (what == "args")
            return showArguments(session);
        if (what == "functions")
            return showFunctions(*program, pattern);
        if (what == "variables")
            return showVariables(*program, pattern);
        // Only line is left, as the check above let no other word through; a new word needs its
        // own test before this.
        return showLine(session, pattern);
    };
}
