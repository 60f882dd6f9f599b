// The HEX file of a download read and checked before anything reaches the probe: a
// mistyped name or a broken file must not cost the chip its program.
#pragma once

#include <string>

// True when the file exists, reads, parses as the driver parses it and fits the flash;
// otherwise false with the reason, naming the file (and the line where it has one).
bool HexCheck_File(const std::string &path, std::string *error);
