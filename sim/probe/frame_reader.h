#pragma once

#include <cstdint>
#include <vector>

namespace probe {

enum class ReadEvent {
    Pending,   // the byte belongs to a frame still coming in
    Skipped,   // the byte lies outside any frame and was ignored
    Complete,  // the byte completed a frame; see frame()
    Malformed, // the byte should have ended a frame but was no end byte; see frame()
};

// Cuts the incoming byte stream into request frames (0F, operation, address, count,
// data, FF) and chip-tag frames (55 0F, six characters, FF). A read carries a single
// placeholder byte whatever its count; a write carries count data bytes.
class FrameReader {
  public:
    ReadEvent push(uint8_t byte);

    // The bytes of the frame that the last Complete or Malformed event ended.
    const std::vector<uint8_t> &frame() const { return frame_; }
    bool isChipTag() const { return !frame_.empty() && frame_[0] == 0x55; }

    bool midFrame() const { return !collected_.empty(); }
    void abandon() { collected_.clear(); }

  private:
    std::size_t expectedLength() const;
    ReadEvent startWith(uint8_t byte);

    std::vector<uint8_t> collected_;
    std::vector<uint8_t> frame_;
};

// Operations whose request carries one placeholder byte instead of count data bytes.
bool isReadOperation(uint8_t operation);

} // namespace probe
