// What the source-level commands share: locations named by the user, and the report of a stop.
#include "host/arguments.h"
#include "host/commands/commands.h"
#include "host/session.h"
#include "host/source/location.h"
#include "host/source/stop_report.h"

#include <cstdio>

bool Commands_CheckLocation(const std::string &text, std::string *error) {
    TargetAddress address{};
    return !Location_IsAddress(text) || Argument_CodeAddress(text, &address, error);
}

bool Commands_Location(Session &session, const char *word, const std::string &text,
                       uint16_t *address) {
    CodeLocation location;
    std::string error;
    if (!Location_Resolve(session.Symbols(), text, session.CurrentFile(), &location, &error)) {
        std::fprintf(stderr, "qbhost: %s: %s\n", word, error.c_str());
        return false;
    }
    if (!location.Note.empty())
        std::printf("%s\n", location.Note.c_str());
    *address = location.Address;
    return true;
}

void Commands_ShowStop(Session &session, uint16_t pc, bool header) {
    const Program *program = session.Symbols();
    if (!program)
        return;
    const PlaceDescription place = Location_Describe(program, pc);
    if (!place.File.empty())
        session.CurrentFile() = place.File;
    std::fputs(StopReport_Text(program, pc, header).c_str(), stdout);
}
