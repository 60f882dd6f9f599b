// The option text from the host's project: any text parses without fault, and whatever it
// parses to formats into a text that parses back to the same settings.
#include "driver/driver_state.h"
#include "driver/target_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool operator==(const TargetSettings &a, const TargetSettings &b) {
    return a.Port == b.Port && a.Baud == b.Baud && a.Options == b.Options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Exactly as long as the input and its terminator, so a read past the end shows.
    const std::string text(reinterpret_cast<const char *>(data), size);
    ParseTargetOptions(text.c_str());
    const TargetSettings parsed = Driver.TargetSettings;

    // A text cut short by the buffer would read back otherwise.
    char formatted[TargetOptions_TextSize];
    FormatTargetOptions(formatted);
    ParseTargetOptions(formatted);
    if (!(Driver.TargetSettings == parsed)) {
        std::fprintf(stderr, "\"%s\" does not read back as it was formatted\n", formatted);
        std::abort();
    }
    return 0;
}
