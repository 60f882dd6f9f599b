/*
 * Gathers what commands print, report and add as fields in a stack of open results, and renders
 * each as one JSON object when it ends. Text, errors and fields go to the innermost result, so
 * nested commands keep theirs apart. With none open, finished lines and errors come back at once
 * as events, and fields are dropped.
 */
#include "host/json_result.h"

#include "host/result_fields.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

struct OpenResult {
    std::string Command;
    std::vector<std::string> Arguments;
    Json Fields = Json::object();
    std::vector<std::string> Output;
    std::string PartialLine;
    std::vector<std::string> Errors;
};

// The last entry is the innermost command.
std::vector<OpenResult> open;
// Text printed outside any command, up to its line end.
std::string outsideLine;

// The alternative held decides the JSON type.
Json scalar(const ResultScalar &value) {
    return std::visit([](const auto &held) { return Json(held); }, value);
}

Json record(const ResultRecord &fields) {
    Json object = Json::object();
    for (const auto &[name, value] : fields)
        object[name] = scalar(value);
    return object;
}

// Driver and target text may hold any byte: one outside UTF-8 becomes U+FFFD rather than
// an exception, and control characters are escaped.
std::string line(const Json &object) {
    // An indent of -1 keeps the object on one line, which a reader that takes one object a line
    // depends on.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Null outside a command, which turns the Result_ functions below into no-ops.
Json *fields() { return open.empty() ? nullptr : &open.back().Fields; }

// A missing name is created as null and becomes a list here; a value of another type under that
// name is replaced by an empty list.
Json &listOf(Json &object, const std::string &name) {
    Json &list = object[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

std::string joined(const std::vector<std::string> &messages) {
    std::string text;
    for (const std::string &message : messages)
        text += (text.empty() ? "" : "\n") + message;
    return text;
}

} // namespace

void JsonResult_Begin(const std::string &command, const std::vector<std::string> &arguments) {
    OpenResult result;
    result.Command = command;
    result.Arguments = arguments;
    open.push_back(std::move(result));
}

std::string JsonResult_AddText(const std::string &text) {
    // Text may arrive in pieces: "ab" and then "c\n" make the single line "abc".
    std::string &partial = open.empty() ? outsideLine : open.back().PartialLine;
    std::string events;
    for (const char c : text) {
        if (c != '\n') {
            partial += c;
            continue;
        }
        if (open.empty())
            events += line(Json{{"event", "output"}, {"line", partial}}) + "\n";
        else
            open.back().Output.push_back(partial);
        partial.clear();
    }
    return events;
}

std::string JsonResult_AddError(const std::string &message) {
    if (open.empty())
        return line(Json{{"event", "error"}, {"error", message}}) + "\n";
    open.back().Errors.push_back(message);
    return {};
}

std::string JsonResult_End(bool succeeded, bool timedOut) {
    // Needs an open result, so each call must pair with a JsonResult_Begin. Once it is popped, the
    // outer command takes the text and fields that follow.
    OpenResult result = std::move(open.back());
    open.pop_back();
    // A last line without its line end still counts as output.
    if (!result.PartialLine.empty())
        result.Output.push_back(result.PartialLine);
    Json object =
        Json{{"command", result.Command}, {"arguments", result.Arguments}, {"success", succeeded}};
    // The same messages become one error text after a failure, but a list of warnings after a
    // success.
    if (!succeeded)
        object["error"] = joined(result.Errors);
    else if (!result.Errors.empty())
        object["warnings"] = result.Errors;
    if (timedOut)
        object["timedOut"] = true;
    object["output"] = result.Output;
    // Copied last, so a field named like a key above, such as "output", replaces it.
    for (const auto &[name, value] : result.Fields.items())
        object[name] = value;
    return line(object);
}

void Result_Set(const std::string &name, ResultScalar value) {
    if (Json *object = fields())
        (*object)[name] = scalar(value);
}

void Result_SetRecord(const std::string &name, const ResultRecord &fieldsOfRecord) {
    if (Json *object = fields())
        (*object)[name] = record(fieldsOfRecord);
}

// Successive calls extend the same list; a count of 0 does not create it.
void Result_AddBytes(const std::string &name, const uint8_t *bytes, size_t count) {
    if (Json *object = fields())
        for (size_t i = 0; i < count; ++i)
            listOf(*object, name).push_back(bytes[i]);
}

void Result_AddRecord(const std::string &name, const ResultRecord &fieldsOfRecord) {
    if (Json *object = fields())
        listOf(*object, name).push_back(record(fieldsOfRecord));
}
