#pragma once

#include <array>
#include <string>

// One driver key of the IDE's "C51" section: the key and the text its value is made from.
struct DriverEntry {
    const char *Key;
    const char *ValueTemplate;
};

// Tested and written in this order.
extern const std::array<DriverEntry, 10> DriverEntries;

// The value as written: the blank after "(" and the one before ")" become double quotes,
// so the IDE reads the bracketed text as the driver's display name.
std::string Entry_Value(const DriverEntry &entry);
