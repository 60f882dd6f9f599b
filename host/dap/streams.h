// The process's standard streams while it speaks the protocol: standard input and the
// standard output it started with carry messages, and whatever else prints to stdout or
// stderr (the commands, the driver's output lines, its message boxes) goes into files of
// its own, read back as the protocol's output.
#pragma once

#include <string>

namespace dap {

// False with a reason when the streams cannot be taken.
bool Streams_Take(std::string *error);
// Blocks until bytes arrive; 0 when standard input has ended.
size_t Streams_Read(char *buffer, size_t size);
// The whole of bytes, to the protocol's output.
void Streams_Write(const std::string &bytes);
// What was printed to stdout and to stderr since the last call.
void Streams_TakePrinted(std::string *out, std::string *err);

} // namespace dap
