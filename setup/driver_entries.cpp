/*
 * Keeps a fixed table of driver keys with their value templates and turns a template into the
 * finished value by swapping two blanks for double quotes.
 */
#include "setup/driver_entries.h"

const std::array<DriverEntry, 10> DriverEntries = {{
    {"TDRV304", "C:\\WINDOWS\\system32\\QB78K304_AGDI.dll ( QB78K304 Driver )"},
    {"TDRV301", "C:\\WINDOWS\\system32\\QB73K301_AGDI.dll ( QB73K301 Driver )"},
    {"TDRV307", "C:\\WINDOWS\\system32\\QB73K307_AGDI.dll ( QB73K307 Driver )"},
    {"TDRV302", "C:\\WINDOWS\\system32\\QB78K302_AGDI.dll ( QB78K302 Driver )"},
    {"TDRV73302", "C:\\WINDOWS\\system32\\QB73K302_AGDI.dll ( QB73K302 Driver )"},
    {"TDRV73303", "C:\\WINDOWS\\system32\\QB73K303_AGDI.dll ( QB73K303 Driver )"},
    {"TDRV78305", "C:\\WINDOWS\\system32\\QB78K305_AGDI.dll ( QB78K305 Driver )"},
    {"TDRV78306", "C:\\WINDOWS\\system32\\QB78K306_AGDI.dll ( QB78K306 Driver )"},
    {"TDRV73302R", "C:\\WINDOWS\\system32\\QB73K302R_AGDI.dll ( QB73K302R Driver )"},
    {"TDRV73301R", "C:\\WINDOWS\\system32\\QB73K301R_AGDI.dll ( QB73K301R Driver )"},
}};

std::string Entry_Value(const DriverEntry &entry) {
    std::string value = entry.ValueTemplate;
    // Swapping in place keeps the length: "( QB78K304 Driver )" becomes "("QB78K304 Driver")". A
    // template without the marker stays as it is.
    if (const auto open = value.find("( "); open != std::string::npos)
        value[open + 1] = '"';
    // Searched from the end, so the last such pair is taken.
    if (const auto close = value.rfind(" )"); close != std::string::npos)
        value[close] = '"';
    return value;
}
