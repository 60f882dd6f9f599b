/*
 * Checks that message bodies framed by a Content-Length header come back whole from a stream cut
 * at arbitrary points. Bytes enter a FrameReader through Feed, and Next is then asked for
 * messages, since one read may complete several frames or none. The reader keeps unfinished bytes
 * between calls, so each run works on a reader of its own.
 */
#include "host/dap/framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dap::FrameReader;

// Every body the reader gives when the bytes arrive in pieces of size at most piece.
std::vector<std::string> readInPieces(const std::string &bytes, size_t piece) {
    FrameReader reader;
    std::vector<std::string> bodies;
    // A piece of 0 would never advance start, so sizes must be at least 1.
    for (size_t start = 0; start < bytes.size(); start += piece) {
        reader.Feed(bytes.data() + start, std::min(piece, bytes.size() - start));
        std::string body, error;
        // A BadHeader result ends this loop too and its error is dropped, so it shows up only as a
        // missing body.
        while (reader.Next(&body, &error) == FrameReader::Result::Message)
            bodies.push_back(body);
    }
    return bodies;
}

class FramingPieces : public testing::TestWithParam<size_t> {};

TEST_P(FramingPieces, GivesEachBodyWholeWhateverTheReadsAre) {
    const std::string first = R"({"seq":1,"type":"request","command":"initialize"})";
    const std::string second = "{\"text\":\"\xC3\xA9 \\r\\n\"}";
    const std::string bytes = dap::Framing_Encode(first) + dap::Framing_Encode(second);
    EXPECT_EQ(readInPieces(bytes, GetParam()), (std::vector<std::string>{first, second}));
}

// The first frame is 22 header bytes and a 49-byte body: reads of 30 first stop 8 bytes into that
// body, reads of 1 split even the CRLF pairs, and 4096 takes both frames at once.
INSTANTIATE_TEST_SUITE_P(ReadSizes, FramingPieces, testing::Values(1, 2, 7, 30, 4096),
                         [](const auto &info) { return "Bytes" + std::to_string(info.param); });

TEST(Framing, EncodesTheLengthInBytes) {
    // C3 A9 is one character in UTF-8 but two bytes, so these nine characters count as 10.
    EXPECT_EQ(dap::Framing_Encode("{\"a\":\"\xC3\xA9\"}"),
              "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}");
}

TEST(Framing, WaitsForTheWholeBody) {
    FrameReader reader;
    const std::string bytes = dap::Framing_Encode("{\"seq\":1}");
    reader.Feed(bytes.data(), bytes.size() - 1);
    std::string body, error;
    EXPECT_EQ(reader.Next(&body, &error), FrameReader::Result::NeedMore);
    reader.Feed(&bytes.back(), 1);
    ASSERT_EQ(reader.Next(&body, &error), FrameReader::Result::Message);
    EXPECT_EQ(body, "{\"seq\":1}");
    // The message was consumed when it was handed out, so it is not given twice.
    EXPECT_EQ(reader.Next(&body, &error), FrameReader::Result::NeedMore);
}

TEST(Framing, AcceptsOtherFieldsAndAnyCaseOfTheLength) {
    FrameReader reader;
    const std::string bytes = "content-length:  2\r\nContent-Type: application/json\r\n\r\n{}";
    reader.Feed(bytes.data(), bytes.size());
    std::string body, error;
    ASSERT_EQ(reader.Next(&body, &error), FrameReader::Result::Message) << error;
    EXPECT_EQ(body, "{}");
}

struct BadHeaderCase {
    const char *Name;
    const char *Header;
    const char *Error;
};

class FramingBadHeader : public testing::TestWithParam<BadHeaderCase> {};

TEST_P(FramingBadHeader, IsRefusedAndTheNextMessageStillRead) {
    FrameReader reader;
    const std::string bytes =
        std::string(GetParam().Header) + "\r\n\r\n" + dap::Framing_Encode("{\"seq\":2}");
    reader.Feed(bytes.data(), bytes.size());
    std::string body, error;
    ASSERT_EQ(reader.Next(&body, &error), FrameReader::Result::BadHeader);
    EXPECT_EQ(error, GetParam().Error);
    // No Feed comes in between: the reader must have dropped the bad header up to its blank line
    // and kept what follows.
    ASSERT_EQ(reader.Next(&body, &error), FrameReader::Result::Message);
    EXPECT_EQ(body, "{\"seq\":2}");
}

// Huge is all digits but does not fit in 32 bits, so checking for digits alone would not refuse
// it.
INSTANTIATE_TEST_SUITE_P(
    Headers, FramingBadHeader,
    testing::Values(
        BadHeaderCase{"NoLength", "Content-Type: json", "header without Content-Length"},
        BadHeaderCase{"NoColon", "Content-Length 5",
                      "header line without a colon: "
                      "'Content-Length 5'"},
        BadHeaderCase{"NotANumber", "Content-Length: five", "bad Content-Length 'five'"},
        BadHeaderCase{"Negative", "Content-Length: -1", "bad Content-Length '-1'"},
        BadHeaderCase{"TrailingText", "Content-Length: 5x", "bad Content-Length '5x'"},
        BadHeaderCase{"Huge", "Content-Length: 99999999999", "bad Content-Length '99999999999'"}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
