/*
 * Sends command output to stdout as plain text or, in JSON mode, through the collector of results,
 * writing whatever objects that returns at once. The mode must not change within a command,
 * because Output_EndCommand closes the result that Output_BeginCommand opened only if both see the
 * same flag.
 */
#include "host/output.h"

#include "host/json_result.h"
#include "host/output_level.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool json = false;

std::string formatted(const char *format, va_list arguments) {
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // second pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    // One byte more for the terminating null, cut off again below: "abc" is written into 4 bytes
    // and resized to 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}

void writeObjects(const std::string &lines) {
    // Usual within a command, whose text is held until it ends.
    if (lines.empty())
        return;
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

void Output_SetJson(bool on) { json = on; }

bool Output_IsJson() { return json; }

void Output_Print(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    Output_Text(text);
}

void Output_Text(const std::string &text) {
    if (json)
        writeObjects(JsonResult_AddText(text));
    else
        std::fputs(text.c_str(), stdout);
}

void Output_Flush() { std::fflush(stdout); }

void Output_Error(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = formatted(format, arguments);
    va_end(arguments);
    // Written in JSON mode too, so stderr carries errors in either mode.
    std::fprintf(stderr, "qbhost: %s\n", message.c_str());
    std::fflush(stderr);
    if (json)
        writeObjects(JsonResult_AddError(message));
}

void Output_SessionLine(const char *format, ...) {
    if (json || !OutputLevel_Shows(OutputLevel::Normal))
        return;
    va_list arguments;
    va_start(arguments, format);
    std::fputs(formatted(format, arguments).c_str(), stdout);
    va_end(arguments);
    std::fflush(stdout);
}

void Output_BeginCommand(const std::string &word, const std::vector<std::string> &arguments) {
    if (json)
        JsonResult_Begin(word, arguments);
}

// JsonResult_End leaves out the line end, so it is added here; plain text is flushed so that a
// pipe's reader has it after each command.
void Output_EndCommand(bool succeeded, bool timedOut) {
    if (json)
        writeObjects(JsonResult_End(succeeded, timedOut) + "\n");
    else
        std::fflush(stdout);
}
