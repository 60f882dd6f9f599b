/*
 * Builds responses and events as JSON, checks incoming requests and routes them to handlers by
 * command. Respond, Fail and Event all end in send, which numbers, serializes and writes a message
 * under one lock. Replies read seq and command from the request, whose types Protocol_ParseRequest
 * has checked.
 */
#include "host/dap/protocol.h"

#include "host/dap/framing.h"

namespace dap {

void Protocol::Respond(const Json &request, Json body) {
    send({{"type", "response"},
          {"request_seq", request.value("seq", 0)},
          {"command", request.value("command", "")},
          {"success", true},
          {"body", std::move(body)}});
}

void Protocol::Fail(const Json &request, const std::string &message) {
    send({{"type", "response"},
          {"request_seq", request.value("seq", 0)},
          {"command", request.value("command", "")},
          {"success", false},
          {"message", message},
          {"body", {{"error", {{"id", 1}, {"format", message}, {"showUser", true}}}}}});
}

void Protocol::Event(const std::string &name, Json body) {
    send({{"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void Protocol::send(Json message) {
    // Numbering and writing share the lock; otherwise one thread could take 5, another 6, and 6 be
    // written first. The writer must not send through this object, as the mutex is not recursive.
    std::lock_guard guard(lock_);
    message["seq"] = ++seq_;
    // Invalid UTF-8 (a source line in another encoding) is replaced, not thrown over.
    writer_(Framing_Encode(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

bool Protocol_ParseRequest(const std::string &body, Json *request, std::string *error) {
    // With the last argument false, bad JSON gives a discarded value instead of an exception.
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        *error = "a message that is not JSON";
        return false;
    }
    if (!message.is_object() || message.value("type", "") != "request" ||
        !message.contains("command") || !message["command"].is_string() ||
        !message.contains("seq") || !message["seq"].is_number_integer()) {
        *error = "a message that is no request: " + body.substr(0, 200);
        return false;
    }
    *request = std::move(message);
    return true;
}

const Json &Protocol_Arguments(const Json &request) {
    // Static, so that the returned reference stays valid. Otherwise the reference points into
    // request and lasts no longer than it. Arguments that are null or an array also give the empty
    // object.
    static const Json none = Json::object();
    const auto found = request.find("arguments");
    return found != request.end() && found->is_object() ? *found : none;
}

void RequestTable::Add(const std::string &command, Handler handler) {
    // Adding a command again replaces its handler.
    handlers_[command] = std::move(handler);
}

void RequestTable::Dispatch(const Json &request, Protocol &protocol) const {
    const std::string command = request.value("command", "");
    const auto found = handlers_.find(command);
    if (found == handlers_.end()) {
        protocol.Fail(request, "unknown request '" + command + "'");
        return;
    }
    try {
        found->second(request);
    } catch (const Json::exception &error) {
        // An argument of the wrong type: the request is refused, the session goes on.
        protocol.Fail(request, "bad arguments for '" + command + "': " + error.what());
    }
}

} // namespace dap
