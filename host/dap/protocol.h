// Requests, responses and events of the Debug Adapter Protocol, apart from what any request
// does: sequence numbers, error responses, and requests routed to their handlers by command.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace dap {

using Json = nlohmann::json;

// Writes responses and events, numbered in the order they are written; any thread may send.
class Protocol {
  public:
    // Called with each framed message, under the protocol's lock.
    using Writer = std::function<void(const std::string &bytes)>;
    explicit Protocol(Writer writer) : writer_(std::move(writer)) {}

    void Respond(const Json &request, Json body = Json::object());
    // An error response; message is what the editor shows.
    void Fail(const Json &request, const std::string &message);
    void Event(const std::string &name, Json body = Json::object());

  private:
    void send(Json message);

    std::mutex lock_;
    Writer writer_;
    int64_t seq_ = 0;
};

// The request in a message body; false with a reason when it is none.
bool Protocol_ParseRequest(const std::string &body, Json *request, std::string *error);

// The arguments of a request, an empty object when it has none.
const Json &Protocol_Arguments(const Json &request);

class RequestTable {
  public:
    using Handler = std::function<void(const Json &request)>;

    void Add(const std::string &command, Handler handler);
    // Runs the command's handler, or answers that there is no such request.
    void Dispatch(const Json &request, Protocol &protocol) const;

  private:
    std::map<std::string, Handler> handlers_;
};

} // namespace dap
