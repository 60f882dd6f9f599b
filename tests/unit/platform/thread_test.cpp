/*
 * Starts a platform thread that blocks in its message loop and checks that its end is reported
 * only after a quit message lets its main return.
 */
#include "platform/sys.h"

#include <gtest/gtest.h>

namespace {

// A thread that runs until told to return.
void waitForQuit(void *) {
    platform::ThreadMessage message;
    while (platform::Thread_GetMessage(&message)) {
    }
}

TEST(PlatformThread, HasEndedOnlyOnceItsMainReturned) {
    platform::Thread *thread = platform::Thread_Start(waitForQuit, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_FALSE(platform::Thread_HasEnded(thread));
    ASSERT_TRUE(platform::Thread_PostQuit(thread));
    // The thread ends some time after the post, so poll up to 5000 times, 1 ms apart.
    for (int i = 0; i < 5000 && !platform::Thread_HasEnded(thread); ++i)
        platform::Sleep_Ms(1);
    EXPECT_TRUE(platform::Thread_HasEnded(thread));
    platform::Thread_Release(thread);
}

} // namespace
