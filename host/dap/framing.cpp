/*
 * Cuts an incoming byte stream into message bodies and puts the header before outgoing ones.
 * FrameReader keeps what Feed appends until Next finds a header's end and as many bytes after it
 * as the header announces. A caller repeats Next until it returns NeedMore, since one Feed may
 * complete several messages.
 */
#include "host/dap/framing.h"

#include <cctype>
#include <cstdlib>

namespace dap {

namespace {

constexpr char HeaderEnd[] = "\r\n\r\n";
constexpr char LengthField[] = "content-length";
// Far above anything an editor sends; a larger length is a corrupt header, not a message
// to wait for.
constexpr size_t MaximumBody = 64 * 1024 * 1024;

std::string lower(std::string text) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The body's length from the header's lines; other fields are allowed and ignored.
bool parseLength(const std::string &header, size_t *length, std::string *error) {
    bool found = false;
    size_t start = 0;
    // With <= an empty header still yields one empty line, which is then refused for lacking a
    // colon.
    while (start <= header.size()) {
        size_t end = header.find("\r\n", start);
        if (end == std::string::npos)
            end = header.size();
        const std::string line = header.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            *error = "header line without a colon: '" + line + "'";
            return false;
        }
        if (lower(trimmed(line.substr(0, colon))) != LengthField)
            continue;
        const std::string value = trimmed(line.substr(colon + 1));
        char *stop = nullptr;
        const unsigned long long number = std::strtoull(value.c_str(), &stop, 10);
        // strtoull would accept a sign, so the first character must be a digit; "12x" fails
        // because stop is not at the end. A number too large for the type comes back as its
        // maximum and fails the limit.
        if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])) || *stop != 0 ||
            number > MaximumBody) {
            *error = "bad Content-Length '" + value + "'";
            return false;
        }
        *length = static_cast<size_t>(number);
        found = true;
    }
    if (!found)
        *error = "header without Content-Length";
    return found;
}

} // namespace

FrameReader::Result FrameReader::Next(std::string *body, std::string *error) {
    const size_t headerEnd = buffer_.find(HeaderEnd);
    if (headerEnd == std::string::npos)
        return Result::NeedMore;
    size_t length = 0;
    // sizeof counts the terminating null, so one is taken off to skip four characters.
    const size_t bodyStart = headerEnd + sizeof HeaderEnd - 1;
    if (!parseLength(buffer_.substr(0, headerEnd), &length, error)) {
        buffer_.erase(0, bodyStart);
        return Result::BadHeader;
    }
    // Nothing is removed yet, so the same header is parsed again once more bytes have come.
    if (buffer_.size() - bodyStart < length)
        return Result::NeedMore;
    *body = buffer_.substr(bodyStart, length);
    buffer_.erase(0, bodyStart + length);
    return Result::Message;
}

std::string Framing_Encode(const std::string &body) {
    return "Content-Length: " + std::to_string(body.size()) + HeaderEnd + body;
}

} // namespace dap
