#include "host/dap/streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace dap {

namespace {

int protocolOut = -1;
FILE *printedOut = nullptr, *printedErr = nullptr;

// Files, not pipes: a command that prints much never blocks on a reader.
bool capture(FILE *stream, FILE **file, std::string *error) {
    *file = std::tmpfile();
    if (!*file || _dup2(_fileno(*file), _fileno(stream)) < 0) {
        *error = std::string("cannot capture the output: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// stream and file share one offset: read from the start, then empty it for the next part.
// Under the stream's lock, so that a print from the thread that runs the target cannot land
// between the read and the emptying, and be lost.
std::string drain(FILE *stream, FILE *file) {
    _lock_file(stream);
    std::fflush(stream);
    const int fd = _fileno(file);
    std::string text;
    char buffer[4096];
    int count = 0;
    _lseek(fd, 0, SEEK_SET);
    while ((count = _read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    // Not emptied: left as is, the next drain reads it again rather than lose it.
    if (_chsize(fd, 0) == 0)
        _lseek(fd, 0, SEEK_SET);
    _unlock_file(stream);
    return text;
}

} // namespace

bool Streams_Take(std::string *error) {
    std::fflush(stdout);
    // Content-Length counts bytes: no CRLF translation either way.
    _setmode(0, _O_BINARY);
    protocolOut = _dup(1);
    if (protocolOut < 0) {
        *error = std::string("cannot copy standard output: ") + std::strerror(errno);
        return false;
    }
    _setmode(protocolOut, _O_BINARY);
    return capture(stdout, &printedOut, error) && capture(stderr, &printedErr, error);
}

size_t Streams_Read(char *buffer, size_t size) {
    const int count = _read(0, buffer, static_cast<unsigned>(size));
    return count > 0 ? static_cast<size_t>(count) : 0;
}

void Streams_Write(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const int count =
            _write(protocolOut, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (count <= 0)
            return; // the editor has gone: nothing is left to tell
        done += static_cast<size_t>(count);
    }
}

void Streams_TakePrinted(std::string *out, std::string *err) {
    *out = drain(stdout, printedOut);
    *err = drain(stderr, printedErr);
}

} // namespace dap
