/*
 * Pins down the message rules of the platform's host window, using a handler that logs what it
 * receives. A sent message runs the handler before the call returns, while a posted one waits
 * until Ui_PumpMessage takes it, one per call. The window keeps the pointer to a test's Seen as
 * its context, so the Seen must outlive the window.
 */
#include "platform/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

struct Seen {
    std::vector<std::string> Messages;
    platform::WindowHandle Window = nullptr;
    bool PostFromHandler = false;
};

// Logs each message in decimal as "message:first:second", so 0x401 shows as 1025. It returns first
// times ten, which lets a test see that the handler's answer travels back through Ui_SendMessage.
intptr_t record(void *context, uint32_t message, uintptr_t first, intptr_t second) {
    auto *seen = static_cast<Seen *>(context);
    seen->Messages.push_back(std::to_string(message) + ":" + std::to_string(first) + ":" +
                             std::to_string(second));
    // Only a first word of 1 posts again, with 2, so the pump loop in the test comes to an end.
    if (seen->PostFromHandler && first == 1)
        platform::Ui_PostMessage(seen->Window, message, 2, 0);
    return static_cast<intptr_t>(first) * 10;
}

TEST(HostWindow, SentMessagesArriveAtOncePostedOnesAtThePump) {
    Seen seen;
    platform::WindowHandle window = platform::Ui_CreateHostWindow(record, &seen);
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(platform::Ui_PostMessage(window, 0x401, 5, 0));
    // Sent after the post yet handled before it: 12 gives the answer 120, and the posted 5 is
    // still waiting.
    EXPECT_EQ(platform::Ui_SendMessage(window, 0x401, 12, 34), 120);
    EXPECT_THAT(seen.Messages, ElementsAre("1025:12:34"));

    EXPECT_TRUE(platform::Ui_PumpMessage(window));
    EXPECT_FALSE(platform::Ui_PumpMessage(window));
    EXPECT_THAT(seen.Messages, ElementsAre("1025:12:34", "1025:5:0"));
    platform::Ui_DestroyHostWindow(window);
}

TEST(HostWindow, AHandlerMayPostWhileItIsPumped) {
    Seen seen;
    seen.PostFromHandler = true;
    seen.Window = platform::Ui_CreateHostWindow(record, &seen);
    platform::Ui_PostMessage(seen.Window, 0x400, 1, 0);
    while (platform::Ui_PumpMessage(seen.Window)) {
    }
    EXPECT_THAT(seen.Messages, ElementsAre("1024:1:0", "1024:2:0"));
    platform::Ui_DestroyHostWindow(seen.Window);
}

TEST(HostWindow, NoWindowTakesNothing) {
    EXPECT_EQ(platform::Ui_CreateHostWindow(nullptr, nullptr), nullptr);
    EXPECT_EQ(platform::Ui_SendMessage(nullptr, 0x400, 1, 2), 0);
    EXPECT_FALSE(platform::Ui_PostMessage(nullptr, 0x400, 1, 2));
    EXPECT_FALSE(platform::Ui_PumpMessage(nullptr));
}

TEST(HostWindow, DestroyingDropsWhatWasNotPumped) {
    Seen seen;
    platform::WindowHandle window = platform::Ui_CreateHostWindow(record, &seen);
    platform::Ui_PostMessage(window, 0x400, 1, 0);
    platform::Ui_DestroyHostWindow(window); // no leak, no late call
    EXPECT_THAT(seen.Messages, IsEmpty());
}

} // namespace
