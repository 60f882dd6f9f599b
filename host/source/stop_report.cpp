/*
 * Formats a stop in one of two shapes, chosen by whether Location_Describe finds a source file for
 * the PC: address and instruction, or location and source line.
 */
#include "host/source/stop_report.h"

#include "host/source/disassembly.h"
#include "host/source/location.h"

std::string StopReport_SourceLine(const Program &program, const std::string &file, int line) {
    const std::optional<std::string> text = Program_SourceLine(program, file, line);
    return std::to_string(line) + "\t" + (text ? *text : "in " + file) + "\n";
}

std::string StopReport_Text(const Program *program, uint16_t pc, bool header) {
    const PlaceDescription place = Location_Describe(program, pc);
    const std::string hex = Location_Hex(pc);
    if (place.File.empty()) {
        std::string text = place.Function.empty() ? hex : hex + " in " + place.Function + " ()";
        text += "\n";
        // Without a loaded image there is no instruction to decode, so the text ends after the
        // address line.
        if (program && !program->HexFile.empty())
            text += "=> " + hex + ":\t" + Disassembly_At(*program, pc).Text + "\n";
        return text;
    }
    std::string text;
    // The address is shown only when the PC is inside a line's code, not at its start.
    if (header)
        text = (place.LineStart ? "" : hex + " in ") + Location_Text(place, pc) + "\n";
    // Dereferencing program relies on Location_Describe naming no file when program is null.
    return text + StopReport_SourceLine(*program, place.File, place.Line);
}
