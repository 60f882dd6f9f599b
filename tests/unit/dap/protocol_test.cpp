/*
 * Checks how outgoing messages are numbered and matched to requests, how a request finds its
 * handler, and which bodies count as requests at all. The fixture's Protocol writes framed bytes
 * into a string, and Sent turns that string back into JSON, so the assertions see what a client
 * would receive. The dispatch tests fill a RequestTable of their own and pass it the fixture's
 * Protocol, which carries both the handlers' answers and the table's own error responses.
 */
#include "host/dap/protocol.h"

#include "host/dap/framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dap::Json;

// A protocol whose messages are read back as JSON.
class ProtocolTest : public testing::Test {
  protected:
    // Parses everything written so far from the start with a fresh reader and removes nothing, so
    // a second call gives the earlier messages again.
    std::vector<Json> Sent() {
        std::vector<Json> messages;
        dap::FrameReader reader;
        reader.Feed(written_.data(), written_.size());
        std::string body, error;
        while (reader.Next(&body, &error) == dap::FrameReader::Result::Message)
            messages.push_back(Json::parse(body));
        return messages;
    }

    std::string written_;
    // The callback holds this and appends to written_, which is declared first so that it is built
    // before the Protocol and destroyed after it.
    dap::Protocol protocol_{[this](const std::string &bytes) { written_ += bytes; }};
};

TEST_F(ProtocolTest, NumbersEveryMessageInOrderAndAnswersTheRequestsSeq) {
    const Json request = {{"seq", 7}, {"type", "request"}, {"command", "threads"}};
    protocol_.Event("initialized");
    protocol_.Respond(request, {{"threads", Json::array()}});
    protocol_.Fail(request, "no target");
    const std::vector<Json> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // Events and responses share one counter that starts at 1, so the three messages carry 1, 2
    // and 3, while both answers keep 7 as their request_seq.
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i]["seq"], i + 1);
    EXPECT_EQ(sent[0]["type"], "event");
    EXPECT_EQ(sent[0]["event"], "initialized");
    EXPECT_EQ(sent[1]["type"], "response");
    EXPECT_EQ(sent[1]["request_seq"], 7);
    EXPECT_EQ(sent[1]["command"], "threads");
    EXPECT_EQ(sent[1]["success"], true);
    EXPECT_EQ(sent[2]["success"], false);
    EXPECT_EQ(sent[2]["request_seq"], 7);
    EXPECT_EQ(sent[2]["message"], "no target");
    EXPECT_EQ(sent[2]["body"]["error"]["format"], "no target");
}

TEST_F(ProtocolTest, AnswersAnUnknownRequestWithAnError) {
    dap::RequestTable table;
    int handled = 0;
    table.Add("threads", [&](const Json &) { ++handled; });
    // The table itself must answer here, since no handler runs that could.
    table.Dispatch({{"seq", 3}, {"type", "request"}, {"command", "fly"}}, protocol_);
    EXPECT_EQ(handled, 0);
    const std::vector<Json> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["request_seq"], 3);
    EXPECT_EQ(sent[0]["success"], false);
    EXPECT_EQ(sent[0]["message"], "unknown request 'fly'");
}

TEST_F(ProtocolTest, RoutesAKnownRequestToItsHandler) {
    dap::RequestTable table;
    table.Add("threads", [&](const Json &request) { protocol_.Respond(request); });
    table.Dispatch({{"seq", 4}, {"type", "request"}, {"command", "threads"}}, protocol_);
    const std::vector<Json> sent = Sent();
    // Exactly one message: Dispatch adds no response to the one the handler sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["success"], true);
}

TEST_F(ProtocolTest, AnArgumentOfTheWrongTypeIsAnErrorResponse) {
    dap::RequestTable table;
    table.Add("next", [&](const Json &request) {
        // A missing threadId would give the default 0, but the text "one" makes value() throw
        // before Respond is reached. Dispatch has to turn that exception into the single failed
        // response.
        const int thread = dap::Protocol_Arguments(request).value("threadId", 0);
        protocol_.Respond(request, {{"thread", thread}});
    });
    table.Dispatch({{"seq", 5},
                    {"type", "request"},
                    {"command", "next"},
                    {"arguments", {{"threadId", "one"}}}},
                   protocol_);
    const std::vector<Json> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["success"], false);
    // Only this part of the message is compared, so any further detail in it may change freely.
    EXPECT_NE(sent[0]["message"].get<std::string>().find("bad arguments for 'next'"),
              std::string::npos);
}

struct ParseCase {
    const char *Name;
    const char *Body;
    bool IsRequest;
};

class ProtocolParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ProtocolParse, TakesOnlyRequests) {
    Json request;
    std::string error;
    EXPECT_EQ(dap::Protocol_ParseRequest(GetParam().Body, &request, &error), GetParam().IsRequest);
    // The error text must be set exactly when the body is refused, so a caller can rely on either
    // sign.
    EXPECT_EQ(error.empty(), GetParam().IsRequest);
}

// NotJson is cut off in the middle, while Array is valid JSON but no object; the other refused
// bodies are objects with one wrong or absent field.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ProtocolParse,
    testing::Values(ParseCase{"Request", R"({"seq":1,"type":"request","command":"next"})", true},
                    ParseCase{"NotJson", R"({"seq":1,)", false},
                    ParseCase{"Event", R"({"seq":1,"type":"event","event":"x"})", false},
                    ParseCase{"NoSeq", R"({"type":"request","command":"next"})", false},
                    ParseCase{"CommandNotText", R"({"seq":1,"type":"request","command":3})", false},
                    ParseCase{"Array", "[1,2]", false}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
