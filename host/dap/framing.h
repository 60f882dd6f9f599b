// The Debug Adapter Protocol's base protocol: each message is a JSON body after a header
// of "Content-Length: N" lines ended by an empty line, all lines ending in CRLF.
#pragma once

#include <string>

namespace dap {

// Turns bytes as they arrive, in pieces of any size, into message bodies.
class FrameReader {
  public:
    enum class Result {
        Message,   // body holds the next message
        NeedMore,  // no whole message yet
        BadHeader, // error says why; the bytes up to the header's end were dropped
    };

    void Feed(const char *bytes, size_t count) { buffer_.append(bytes, count); }
    Result Next(std::string *body, std::string *error);

  private:
    std::string buffer_;
};

// The header and the body, ready to write.
std::string Framing_Encode(const std::string &body);

} // namespace dap
