/*
 * Checks how a stop request reaches the go under way, as a message to a host window whose callback
 * counts it. The run and go belong to no object, so TearDown ends both to keep one test's state
 * out of the next.
 */
#include "host/interrupt.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t StopMessage = platform::Ui_FirstHostMessage + 2;

// A host window that counts the stop requests that reach it.
class EditorPause : public testing::Test {
  protected:
    void SetUp() override {
        window_ = platform::Ui_CreateHostWindow(
            [](void *context, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
                if (message == StopMessage)
                    ++*static_cast<int *>(context);
                return 0;
            },
            &stops_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        Interrupt_EndGo();
        Interrupt_EndRun();
        platform::Ui_DestroyHostWindow(window_);
    }
    // Handles the messages still waiting before reading the count, so a stop that was sent but not
    // yet delivered is included.
    int Stops() {
        while (platform::Ui_PumpMessage(window_)) {
        }
        return stops_;
    }

    platform::WindowHandle window_ = nullptr;
    int stops_ = 0;
};

TEST_F(EditorPause, StopsTheGoUnderWay) {
    Interrupt_BeginRun();
    Interrupt_BeginGo(window_, StopMessage);
    EXPECT_TRUE(Interrupt_RequestStop());
    EXPECT_TRUE(Interrupt_RequestStop()); // a second pause asks nothing more of the same go
    EXPECT_EQ(Stops(), 1);
}

// The request is accepted while no go is there to receive it. It is held, and the next
// Interrupt_BeginGo sends it to its window.
TEST_F(EditorPause, BetweenTwoGoesOfARunStopsTheNext) {
    Interrupt_BeginRun();
    EXPECT_TRUE(Interrupt_RequestStop());
    EXPECT_EQ(Stops(), 0);
    Interrupt_BeginGo(window_, StopMessage);
    EXPECT_EQ(Stops(), 1);
}

TEST_F(EditorPause, IsRefusedWithoutARunAndDroppedWhenTheRunEnds) {
    EXPECT_FALSE(Interrupt_RequestStop());
    Interrupt_BeginRun();
    EXPECT_TRUE(Interrupt_RequestStop());
    Interrupt_EndRun();
    // The next run's go must not inherit it.
    Interrupt_BeginRun();
    Interrupt_BeginGo(window_, StopMessage);
    EXPECT_EQ(Stops(), 0);
    EXPECT_FALSE(Interrupt_QuitRequested());
}

} // namespace
