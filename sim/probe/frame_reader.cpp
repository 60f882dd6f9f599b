#include "probe/frame_reader.h"

#include "probe/wire_format.h"

namespace probe {

bool isReadOperation(uint8_t operation) {
    switch (operation) {
    case 0x09: // chip status
    case 0x33: // code bytes
    case 0x41: // emulator register
    case 0x43: // 16-bit emulator register
        return true;
    default:
        return false;
    }
}

std::size_t FrameReader::expectedLength() const {
    if (collected_[0] == kChipTagStart)
        return 2 + kChipTagLength + 1;
    if (collected_.size() < 4)
        return 4; // header first: start, operation, address, count
    const std::size_t body = isReadOperation(collected_[1]) ? 1 : collected_[3];
    return 4 + body + 1;
}

ReadEvent FrameReader::startWith(uint8_t byte) {
    if (byte == kFrameStart || byte == kChipTagStart) {
        collected_.push_back(byte);
        return ReadEvent::Pending;
    }
    return ReadEvent::Skipped;
}

ReadEvent FrameReader::push(uint8_t byte) {
    if (collected_.empty())
        return startWith(byte);
    // A chip tag is 55 followed by 0F; a lone 55 was noise, and this byte may start afresh.
    if (collected_.size() == 1 && collected_[0] == kChipTagStart && byte != kFrameStart) {
        collected_.clear();
        return startWith(byte);
    }
    collected_.push_back(byte);
    if (collected_.size() < expectedLength())
        return ReadEvent::Pending;
    frame_.swap(collected_);
    collected_.clear();
    if (byte == kFrameEnd)
        return ReadEvent::Complete;
    // The end byte is missing: the frame was cut short, and this byte may well be the
    // start of the next one.
    startWith(byte);
    return ReadEvent::Malformed;
}

} // namespace probe
