#include "host/dap/streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace dap {

namespace {

int protocolOut = -1;
FILE *printedOut = nullptr, *printedErr = nullptr;

// Files, not pipes: a command that prints much never blocks on a reader.
bool capture(FILE *stream, FILE **file, std::string *error) {
    *file = std::tmpfile();
    if (!*file || dup2(fileno(*file), fileno(stream)) < 0) {
        *error = std::string("cannot capture the output: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// stream and file share one offset: read from the start, then empty it for the next part.
// Under the stream's lock, so that a print from the thread that runs the target cannot land
// between the read and the emptying, and be lost.
std::string drain(FILE *stream, FILE *file) {
    flockfile(stream);
    std::fflush(stream);
    const int fd = fileno(file);
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    lseek(fd, 0, SEEK_SET);
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    // Not emptied: left as is, the next drain reads it again rather than lose it.
    if (ftruncate(fd, 0) == 0)
        lseek(fd, 0, SEEK_SET);
    funlockfile(stream);
    return text;
}

} // namespace

bool Streams_Take(std::string *error) {
    std::fflush(stdout);
    protocolOut = dup(STDOUT_FILENO);
    if (protocolOut < 0) {
        *error = std::string("cannot copy standard output: ") + std::strerror(errno);
        return false;
    }
    return capture(stdout, &printedOut, error) && capture(stderr, &printedErr, error);
}

size_t Streams_Read(char *buffer, size_t size) {
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, size);
        if (count >= 0)
            return static_cast<size_t>(count);
        if (errno != EINTR)
            return 0;
    }
}

void Streams_Write(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(protocolOut, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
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
