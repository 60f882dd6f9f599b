/*
 * Checks what leaves the driver for the host: printed text, progress records and calls to menu
 * dialogs. The print and progress tests build a RecordingHost, which binds a fresh driver to
 * itself, call the driver and compare the recorded events. The menu tests need no host, because
 * their routines append to a list shared by the fixture.
 */
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_menu.h"
#include "driver/host_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

TEST(HostPrint, OutputGoesAsDownloadTextOnlyWhileTheFlagIsSet) {
    RecordingHost host;
    Host_Print("%s %d\n", "line", 1);
    Driver.DownloadOutputFlag = 1;
    Host_Print("line %d\n", 2);

    EXPECT_THAT(host.Texts("output"), ElementsAre("line 1\n"));
    EXPECT_THAT(host.Texts("download"), ElementsAre("line 2\n"));
}

TEST(HostPrint, LongTextIsCutAndNothingGoesWithoutAWindow) {
    RecordingHost host;
    const std::string longText(5000, 'x');
    // 5000 characters overflow the print buffer, so the text arrives cut to HostPrint_BufferSize -
    // 1 characters, which leaves one place for the terminating zero.
    Host_Print("%s", longText.c_str());
    ASSERT_EQ(host.Texts("output").size(), 1u);
    EXPECT_EQ(host.Texts("output")[0], std::string(HostPrint_BufferSize - 1, 'x'));

    // The window goes only after one text has been recorded, so a count still at 1 proves that the
    // second print was dropped.
    AG_Init(AgInit_HostWindow, nullptr);
    Host_Print("unseen\n");
    EXPECT_EQ(host.Texts("output").size(), 1u);
}

TEST(Progress, OpenSetAndCloseReachTheHostAsOneRecord) {
    RecordingHost host;
    Progress_Open("Programming");
    Progress_Set(40);
    // 150 lies above the upper limit of 100 and is recorded as 100; the closing record repeats
    // that last position.
    Progress_Set(150);
    Progress_Close();

    EXPECT_THAT(host.Texts("progress"),
                ElementsAre("1 0 0-100 Programming", "3 40 0-100 Programming",
                            "3 100 0-100 Programming", "2 100 0-100 Programming"));
}

TEST(Progress, NothingIsCalledWithoutACallback) {
    RecordingHost host;
    AG_Init(AgInit_HostCallback, nullptr);
    Progress_Open("Erasing");
    Host_Command("U $\n");
    EXPECT_THAT(host.Events, IsEmpty());
}

// Two dialogs behind a table: one open, one closed; a row without a dialog.
struct MenuFixture : testing::Test {
    // Static because the dialog routines are plain function pointers without a context argument;
    // SetUp empties the list, which outlives each fixture object.
    static inline std::vector<std::string> calls;
    static void updateA() { calls.push_back("update A"); }
    static void closeA(ModelessDlgDesc *) { calls.push_back("close A"); }
    static void closeB(ModelessDlgDesc *) { calls.push_back("close B"); }

    // Only its address matters: a window pointer that is not null marks dialogA as open.
    int windowA = 0;
    ModelessDlgDesc dialogA{0, &windowA, 0, -1, -1, -1, -1, updateA, closeA};
    ModelessDlgDesc dialogB{0, nullptr, 0, -1, -1, -1, -1, nullptr, closeB};
    HostMenuEntry table[4] = {
        {HostMenu_Entry, "plain", nullptr, {0, 0}, nullptr},
        {HostMenu_Entry, "A", nullptr, {0, 0}, &dialogA},
        {HostMenu_Entry, "B", nullptr, {0, 0}, &dialogB},
        {HostMenu_End, nullptr, nullptr, {0, 0}, nullptr},
    };

    void SetUp() override { calls.clear(); }
};

TEST_F(MenuFixture, UpdatesEveryDialogThatHasAnUpdateRoutine) {
    Menu_UpdateDialogsOf(table);
    EXPECT_THAT(calls, ElementsAre("update A"));
}

TEST_F(MenuFixture, ClosesOnlyTheOpenDialogs) {
    Menu_CloseDialogsOf(table);
    EXPECT_THAT(calls, ElementsAre("close A"));
}

} // namespace
