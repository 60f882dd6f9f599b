// The JSON line of a command's result: what it holds, and that any text a driver or target
// produces leaves it valid.
#include "host/json_result.h"
#include "host/result_fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// The result must be a single line. Invalid JSON makes Json::parse throw, which gtest reports as a
// failure of the test.
Json parsed(const std::string &line) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    return Json::parse(line);
}

TEST(JsonResult, HoldsCommandOutputLinesAndFields) {
    JsonResult_Begin("read", {"D:0x40", "2"});
    JsonResult_AddText("D:0x40 ");
    // Text is joined until a line end, so the two pieces make one line with both blanks kept. The
    // unfinished "second" still becomes a line when the command ends.
    JsonResult_AddText(" 12 FF\nsecond");
    const uint8_t bytes[] = {0x12, 0xFF};
    Result_AddBytes("bytes", bytes, 2);
    Result_Set("address", int64_t{0x40});
    Result_SetRecord("location", {{"function", std::string("tick")}, {"line", int64_t{7}}});
    const Json result = parsed(JsonResult_End(true, false));
    EXPECT_EQ(result["command"], "read");
    EXPECT_EQ(result["arguments"], Json({"D:0x40", "2"}));
    EXPECT_EQ(result["success"], true);
    EXPECT_FALSE(result.contains("error"));
    EXPECT_FALSE(result.contains("timedOut"));
    EXPECT_EQ(result["output"], Json({"D:0x40  12 FF", "second"}));
    EXPECT_EQ(result["bytes"], Json({0x12, 0xFF}));
    EXPECT_EQ(result["address"], 0x40);
    EXPECT_EQ(result["location"]["function"], "tick");
    EXPECT_EQ(result["location"]["line"], 7);
}

TEST(JsonResult, FailureCarriesItsMessagesAndTimeOut) {
    JsonResult_Begin("go", {});
    // Inside a command the message is kept for the result, so there is nothing to print yet and
    // the returned text is empty.
    EXPECT_EQ(JsonResult_AddError("go: stopped after the 2 s time-out"), "");
    const Json result = parsed(JsonResult_End(false, true));
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["error"], "go: stopped after the 2 s time-out");
    EXPECT_EQ(result["timedOut"], true);
    // A command that printed nothing still has its output, as an empty array.
    EXPECT_EQ(result["output"], Json::array());
}

// JsonResult_End closes the command begun last, so the first result is that of read. Its text and
// its address stay out of the result of source.
TEST(JsonResult, NestedCommandsKeepTheirOwnResults) {
    JsonResult_Begin("source", {"file"});
    JsonResult_Begin("read", {"D:0x81"});
    Result_Set("address", int64_t{0x81});
    JsonResult_AddText("inner\n");
    const Json inner = parsed(JsonResult_End(true, false));
    const Json outer = parsed(JsonResult_End(true, false));
    EXPECT_EQ(inner["output"], Json({"inner"}));
    EXPECT_EQ(inner["address"], 0x81);
    EXPECT_EQ(outer["output"], Json::array());
    EXPECT_FALSE(outer.contains("address"));
}

// With no command begun, text is held back until its line is complete and then returned as an
// event. The returned text ends in a line end, which is cut off before parsing because parsed
// refuses one.
TEST(JsonResult, OutsideACommandTextAndErrorsAreEvents) {
    EXPECT_EQ(JsonResult_AddText("partial"), "");
    const std::string events = JsonResult_AddText(" line\n");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), '\n');
    const Json output = parsed(events.substr(0, events.size() - 1));
    EXPECT_EQ(output["event"], "output");
    EXPECT_EQ(output["line"], "partial line");
    std::string error = JsonResult_AddError("unknown option '--x'");
    error.pop_back();
    EXPECT_EQ(parsed(error), Json({{"event", "error"}, {"error", "unknown option '--x'"}}));
    // Fields outside a command go nowhere, and do not fail.
    Result_Set("pc", int64_t{1});
}

struct RawText {
    const char *Name;
    std::string Text;
    std::string Expected; // the line as a tool reads it back
};

// gtest calls this to print a parameter, which shows the case's name instead of its raw bytes.
void PrintTo(const RawText &text, std::ostream *out) { *out << text.Name; }

class JsonResultText : public testing::TestWithParam<RawText> {};

// The same text goes in as an argument and as output, since both have to be escaped.
TEST_P(JsonResultText, StaysValidJson) {
    JsonResult_Begin("go", {GetParam().Text});
    JsonResult_AddText(GetParam().Text + "\n");
    const std::string line = JsonResult_End(true, false);
    // JSON allows no raw byte below 0x20 in a string. The cast matters where char is signed: bytes
    // from 0x80 up would be negative there and fail the comparison.
    for (const char c : line)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a raw control character in " << line;
    const Json result = parsed(line);
    EXPECT_EQ(result["output"][0], GetParam().Expected);
    EXPECT_EQ(result["arguments"][0], GetParam().Expected);
}

// A byte that is not valid UTF-8 is read back as U+FFFD, which is EF BF BD: both 0x80 and 0xFF
// alone are replaced, and so is a C3 whose second byte is missing. The complete pair C3 A9 passes
// unchanged. A carriage return does not split the line.
INSTANTIATE_TEST_SUITE_P(
    DriverText, JsonResultText,
    testing::Values(RawText{"Quote", "say \"hi\"\\", "say \"hi\"\\"},
                    RawText{"ControlCharacters", std::string("a\x01\tb\rc\x1f", 7),
                            std::string("a\x01\tb\rc\x1f", 7)},
                    RawText{"HighByteAlone", "x\x80y\xFF", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
                    RawText{"CutUtf8Sequence", "\xC3", "\xEF\xBF\xBD"},
                    RawText{"ValidUtf8", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}),
    [](const testing::TestParamInfo<RawText> &info) { return std::string(info.param.Name); });

} // namespace
