// The simulated probe's frame reader on any byte stream: every frame it hands on has the
// shape its header promises, and only a frame with its end byte counts as complete.
#include "probe/frame_reader.h"
#include "probe/wire_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, const std::vector<uint8_t> &frame) {
    std::fprintf(stderr, "%s: %s\n", what, probe::hexText(frame).c_str());
    std::abort();
}

std::size_t lengthPromised(const std::vector<uint8_t> &frame) {
    if (frame[0] == probe::kChipTagStart)
        return 2 + probe::kChipTagLength + 1;
    return 4 + (probe::isReadOperation(frame[1]) ? 1 : frame[3]) + 1;
}

void check(const std::vector<uint8_t> &frame, bool complete) {
    if (frame.size() < 5)
        fail("frame shorter than its header", frame);
    if (frame[0] != probe::kFrameStart && frame[0] != probe::kChipTagStart)
        fail("frame without a start byte", frame);
    if (frame[0] == probe::kChipTagStart && frame[1] != probe::kFrameStart)
        fail("chip tag without its second start byte", frame);
    if (frame.size() != lengthPromised(frame))
        fail("frame of another length than its header promises", frame);
    if ((frame.back() == probe::kFrameEnd) != complete)
        fail("end byte and verdict disagree", frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    probe::FrameReader reader;
    for (size_t i = 0; i < size; ++i) {
        const probe::ReadEvent event = reader.push(data[i]);
        if (event == probe::ReadEvent::Complete || event == probe::ReadEvent::Malformed)
            check(reader.frame(), event == probe::ReadEvent::Complete);
    }
    return 0;
}
