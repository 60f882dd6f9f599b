/*
 * Feeds raw byte streams to the frame reader and checks which frames come out whole. framesOf
 * pushes one byte at a time and keeps a copy of the frame at each Complete event. The reader holds
 * its state between calls, so a partial frame from one call is still there in the next.
 */
#include "probe/frame_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pushes bytes and collects the frames completed along the way.
std::vector<Bytes> framesOf(probe::FrameReader &reader, const Bytes &bytes,
                            int *malformed = nullptr) {
    std::vector<Bytes> frames;
    for (const uint8_t byte : bytes) {
        const probe::ReadEvent event = reader.push(byte);
        if (event == probe::ReadEvent::Complete)
            frames.push_back(reader.frame());
        if (event == probe::ReadEvent::Malformed && malformed)
            ++*malformed;
    }
    return frames;
}

// The fourth byte is the count. A write is count + 5 bytes long, so count 4 gives 9 bytes. A read
// stays at 6 whatever its count: taking the 8 of readCode literally would swallow the start of the
// frame behind it.
TEST(SimFrameReader, ReadsCarryOnePlaceholderWritesCarryCountBytes) {
    probe::FrameReader reader;
    const Bytes readBreakpoint{0x0F, 0x43, 0x01, 0x02, 0x00, 0xFF};
    const Bytes readCode{0x0F, 0x33, 0x10, 0x08, 0x00, 0xFF};
    const Bytes writeXdata{0x0F, 0x40, 0x21, 0x04, 0x07, 0x12, 0x34, 0x56, 0xFF};
    const Bytes writeCode{0x0F, 0x22, 0x08, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    Bytes stream;
    for (const Bytes &frame : {readBreakpoint, readCode, writeXdata, writeCode})
        stream.insert(stream.end(), frame.begin(), frame.end());
    EXPECT_EQ(framesOf(reader, stream),
              (std::vector<Bytes>{readBreakpoint, readCode, writeXdata, writeCode}));
    EXPECT_FALSE(reader.midFrame());
}

// The tag has no count byte, and the 0x55 ahead of its 0x0F belongs to the frame handed back.
TEST(SimFrameReader, ChipTagAfterTheWakeUpBytes) {
    probe::FrameReader reader;
    const Bytes tag{0x55, 0x0F, 'Q', '7', '3', '3', '0', '2', 0xFF};
    Bytes stream{0x00, 0xFF};
    stream.insert(stream.end(), tag.begin(), tag.end());
    const auto frames = framesOf(reader, stream);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], tag);
    EXPECT_TRUE(reader.isChipTag());
}

TEST(SimFrameReader, TagStartWithoutFrameStartIsNoise) {
    probe::FrameReader reader;
    const Bytes frame{0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};
    Bytes stream{0x55, 0xAA};
    stream.insert(stream.end(), frame.begin(), frame.end());
    EXPECT_EQ(framesOf(reader, stream), std::vector<Bytes>{frame});
}

// With count 1 the end byte is due right after 0x02, but the next frame's 0x0F arrives there. That
// byte has to serve as a new start as well, or the good frame would be lost too.
TEST(SimFrameReader, FrameCutShortGivesWayToTheNextOne) {
    probe::FrameReader reader;
    const Bytes good{0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};
    Bytes stream{0x0F, 0x40, 0x20, 0x01, 0x02}; // end byte missing
    stream.insert(stream.end(), good.begin(), good.end());
    int malformed = 0;
    EXPECT_EQ(framesOf(reader, stream, &malformed), std::vector<Bytes>{good});
    EXPECT_EQ(malformed, 1);
}

TEST(SimFrameReader, AbandonForgetsAPartialFrame) {
    probe::FrameReader reader;
    framesOf(reader, {0x0F, 0x40, 0x20});
    EXPECT_TRUE(reader.midFrame());
    // Without this the next 0x0F would land in the count position of the partial frame.
    reader.abandon();
    EXPECT_FALSE(reader.midFrame());
    const Bytes frame{0x0F, 0x41, 0x20, 0x01, 0x00, 0xFF};
    EXPECT_EQ(framesOf(reader, frame), std::vector<Bytes>{frame});
}

} // namespace
