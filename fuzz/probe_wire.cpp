// The simulated probe as the host's line reaches it: any bytes, cut into frames or not,
// with the target running between them and the probe's options chosen by the first byte.
#include "probe/probe.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

// Few enough that a running target costs little; enough for its code to do something.
constexpr uint64_t CyclesBetweenBytes = 64;

probe::ProbeOptions optionsFrom(uint8_t choice) {
    probe::ProbeOptions options;
    options.start = static_cast<probe::RunState>(choice % 3);
    options.otherChip = (choice & 0x04) != 0;
    options.misreportBreakpoints = (choice & 0x08) != 0;
    if (choice & 0x10) {
        options.faults.seed = choice;
        options.faults.dropRate = 0.2;
        options.faults.corruptRate = 0.2;
        options.faults.delayRate = 0.2;
        options.faults.silentAfter = choice >> 5;
    }
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    probe::Probe probe(optionsFrom(data[0]));
    size_t traced = 0;
    probe.setTrace([&traced](const std::string &line) { traced += line.size(); });
    for (const uint8_t byte : std::span(data + 1, size - 1)) {
        probe.feed(&byte, 1);
        if (!probe.midFrame())
            probe.advance(CyclesBetweenBytes);
    }
    probe.advance(CyclesBetweenBytes);
    probe.takeOutput();
    return 0;
}
