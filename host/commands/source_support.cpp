// What the source-level commands share: locations named by the user, and the report of a stop.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/output.h"
#include "host/result_fields.h"
#include "host/session.h"
#include "host/source/location.h"
#include "host/source/stop_report.h"

// Lets a function name or a file and line through unchecked, because those need the session's
// symbols. Only text in address form is parsed here, and the parsed value is dropped.
bool Commands_CheckLocation(const std::string &text, std::string *error) {
    TargetAddress address{};
    return !Location_IsAddress(text) || Argument_CodeAddress(text, &address, error);
}

// On failure the error is printed under the command's word and *address stays as it was, so a
// caller must test the result first.
bool Commands_Location(Session &session, const char *word, const std::string &text,
                       uint16_t *address) {
    CodeLocation location;
    std::string error;
    if (!Location_Resolve(session.Symbols(), text, session.CurrentFile(), &location, &error)) {
        Output_Error("%s: %s", word, error.c_str());
        return false;
    }
    if (!location.Note.empty())
        Output_Print("%s\n", location.Note.c_str());
    *address = location.Address;
    return true;
}

ResultRecord Commands_PlaceRecord(const PlaceDescription &place) {
    ResultRecord record;
    if (!place.Function.empty())
        record.emplace_back("function", place.Function);
    // A line is recorded only together with its file, and a place with neither function nor file
    // gives an empty record.
    if (!place.File.empty()) {
        record.emplace_back("file", place.File);
        record.emplace_back("line", int64_t{place.Line});
    }
    return record;
}

void Commands_ShowStop(Session &session, uint16_t pc, bool header) {
    Result_Set("pc", int64_t{pc});
    const Program *program = session.Symbols();
    if (!program)
        return;
    const PlaceDescription place = Location_Describe(program, pc);
    Result_SetRecord("location", Commands_PlaceRecord(place));
    // The file of this stop becomes the one Commands_Location passes to Location_Resolve for the
    // next location.
    if (!place.File.empty())
        session.CurrentFile() = place.File;
    Output_Text(StopReport_Text(program, pc, header).c_str());
}
