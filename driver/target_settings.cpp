/*
 * Turns the host's option text into the driver's settings and back. Parsing starts from the
 * defaults and goes from dash to dash, so unknown letters are passed over and the last duplicate
 * wins: "-S3 -X9 -S4" gives port 4 with default baud and options.
 */
#include "driver/target_settings.h"

#include "driver/driver_state.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Decimal number with optional leading white space and sign; false when no digit follows.
// Numbers beyond 32 bits saturate, the same on every platform.
bool readNumber(const char *text, int32_t *value) {
    // The cast is needed because isspace and isdigit are undefined for negative char values.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    // The negative side reaches one further, 2147483648 against 2147483647.
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // Clamping after each digit keeps the 64-bit product from overflowing, however long the
        // number.
        if (magnitude > limit)
            magnitude = limit;
    }
    *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

int32_t *fieldNamed(char letter) {
    TargetSettings &settings = Driver.TargetSettings;
    switch (letter) {
    case 'S':
        return &settings.Port;
    case 'B':
        return &settings.Baud;
    case 'O':
        return &settings.Options;
    default:
        return nullptr;
    }
}

} // namespace

void ParseTargetOptions(const char *text) {
    Driver.TargetSettings = TargetSettings{};
    if (!text)
        return;
    for (const char *dash = text; (dash = std::strchr(dash, '-')) != nullptr; ++dash) {
        if (int32_t *field = fieldNamed(dash[1])) {
            int32_t value;
            // Without digits the field keeps its value: "-S-B9600" leaves the port alone, and the
            // scan still finds the -B.
            if (readNumber(dash + 2, &value))
                *field = value;
            ++dash; // past the letter
        }
    }
}

void FormatTargetOptions(char *buffer) {
    const TargetSettings &settings = Driver.TargetSettings;
    // At most 41 characters and the terminator: 8 fixed ones and three numbers of up to 11.
    std::snprintf(buffer, TargetOptions_TextSize, "-S%d -B%d -O%d", static_cast<int>(settings.Port),
                  static_cast<int>(settings.Baud), static_cast<int>(settings.Options));
}
