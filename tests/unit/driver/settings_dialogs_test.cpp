// The settings dialogs and the menu rows with a scripted user in place of the windows: what
// the dialogs show, what each choice does to the settings, and what reaches the host.
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_menu.h"
#include "driver/ui/flash_setup_dlg.h"
#include "driver/ui/modal_presenter.h"
#include "driver/ui/target_setup_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Must differ from -1, which a case below passes to SelectPort as the list's own report of no
// selection.
constexpr int NoPortChoice = -100;
constexpr int NoSelection = CTargetSetupDlg::NoSelection;
// Built in the form answerBox records, "caption|text|style", so a wrong icon or button set fails
// the comparison too.
const std::string Warning = "Flash Download Warning|Nothing to do. All Download Functions are now "
                            "disabled.|" +
                            std::to_string(platform::MsgBox_IconWarning);
const std::string Question =
    "Target Monitor Notification|Configuration has been changed, take "
    "new values ?|" +
    std::to_string(platform::MsgBox_OkCancel | platform::MsgBox_IconExclamation);

// Plays the user: notes what a dialog shows when it opens, makes the scripted choices and
// answers; answers message boxes as scripted.
struct ScriptedUser {
    int PortChoice = NoPortChoice; // list index, as the port list reports it
    std::vector<int> Clicks;       // check boxes clicked, by control id
    int DialogAnswer = Dialog_Ok;
    int BoxAnswer = platform::MsgBox_AnswerOk;

    int Dialogs = 0;
    int PortShown = 0, RateShown = 0;
    std::string BoxesShown; // "EPV" with '-' for a clear box
    std::vector<std::string> Boxes;
};

// The presenter and sink functions get no context argument, so they reach the running test's
// script through this pointer; the fixture sets it before installing them and clears it after
// removing them.
ScriptedUser *user = nullptr;

// Reads the selections before making the choice, so PortShown and RateShown hold what the dialog
// opened with and not what the user picked.
int playTargetSetup(CTargetSetupDlg &dialog) {
    ++user->Dialogs;
    user->PortShown = dialog.PortSelection();
    user->RateShown = dialog.RateSelection();
    if (user->PortChoice != NoPortChoice)
        dialog.SelectPort(user->PortChoice);
    return user->DialogAnswer;
}

int playFlashSetup(CFlashSetupDlg &dialog) {
    ++user->Dialogs;
    user->BoxesShown.clear();
    // The length of the string so far is the position of the current box, so it picks the letter:
    // the first box adds E or '-', the second P or '-', the third V or '-'.
    for (const CFlashSetupDlg::Box &box : CFlashSetupDlg::Boxes)
        user->BoxesShown += dialog.IsTicked(box.ControlId) ? "EPV"[user->BoxesShown.size()] : '-';
    for (int id : user->Clicks)
        dialog.OnBoxClicked(id, !dialog.IsTicked(id)); // an automatic box flips, then tells
    return user->DialogAnswer;
}

int answerBox(const char *caption, const char *text, unsigned style) {
    user->Boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return user->BoxAnswer;
}

// Takes the place of real windows: the driver's dialog code runs as usual, and only the step that
// would show the dialog and wait for the user is played by these two functions.
const ModalPresenter ScriptedPresenter{playTargetSetup, playFlashSetup};

class SettingsDialogs : public testing::Test {
  protected:
    SettingsDialogs() {
        user = &user_;
        Dialog_UsePresenter(&ScriptedPresenter);
        // The host_ member is built before this body runs and has installed its own sink, which is
        // the one saved here. The destructor body puts it back before host_ is destroyed and
        // restores the sink before that, so the two unwind in reverse order.
        previousSink_ = platform::Ui_SetMessageSink(answerBox);
    }
    ~SettingsDialogs() override {
        platform::Ui_SetMessageSink(previousSink_);
        Dialog_UsePresenter(nullptr);
        user = nullptr;
    }

    // DllUv3Cap on a host record whose option text starts as given.
    uint32_t runCap(uint32_t code, const char *text) {
        // DllUv3Cap writes accepted settings back through the record's text pointer, so text_
        // holds the input before the call and the result after it. It therefore has the full
        // option text size.
        std::strcpy(text_, text);
        HostCapRecord record{};
        record.OptionText = text_;
        return DllUv3Cap(code, &record);
    }

    RecordingHost host_;
    ScriptedUser user_;
    char text_[TargetOptions_TextSize] = "";

  private:
    platform::MessageSink previousSink_ = nullptr;
};

TEST_F(SettingsDialogs, TargetSetupShowsPortAndRateAndOkWritesThemBack) {
    // The port list counts from 0, so -S24 shows index 23; 0, 25 and -2 lie outside 1 to 24 and
    // show no selection. Options missing from the text are filled in as port 1, 115200 baud and
    // 1792. A value the lists cannot show is still written back unchanged when the user presses
    // OK.
    const struct {
        const char *Text;
        int Port, Rate;
        const char *Written;
    } cases[] = {
        {"", 0, 16, "-S1 -B115200 -O1792"},
        {"-S24 -B300 -O5", 23, 0, "-S24 -B300 -O5"},
        {"-S7 -B10473", 6, 6, "-S7 -B10473 -O1792"},
        {"-S0", NoSelection, 16, "-S0 -B115200 -O1792"}, // no port shown, and it stays 0
        {"-S25", NoSelection, 16, "-S25 -B115200 -O1792"},
        {"-S-2", NoSelection, 16, "-S-2 -B115200 -O1792"},
        {"-S2 -B12345", 1, NoSelection, "-S2 -B12345 -O1792"}, // a rate not listed stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(runCap(DllUv3Cap_TargetSetup, c.Text), 1u);
        EXPECT_EQ(user_.PortShown, c.Port);
        EXPECT_EQ(user_.RateShown, c.Rate);
        EXPECT_STREQ(text_, c.Written);
    }
    EXPECT_THAT(user_.Boxes, IsEmpty());
}

TEST_F(SettingsDialogs, TargetSetupTakesTheChosenPortOnlyOnOk) {
    // Index 4 stands for port 5 and index 23 for port 24, while -1 leaves the port at 0. Text and
    // Written are equal in the cancelled cases: even the missing -O is not added.
    const struct {
        const char *Text;
        int Choice, Answer;
        uint32_t Result;
        const char *Written;
        int PortAfter;
    } cases[] = {
        {"-S3 -B9600", 4, Dialog_Ok, 1, "-S5 -B9600 -O1792", 5},
        {"-S0", 23, Dialog_Ok, 1, "-S24 -B115200 -O1792", 24},
        {"-S0", -1, Dialog_Ok, 1, "-S0 -B115200 -O1792", 0}, // the list reports no selection
        // Cancel leaves the host's text, and the driver's settings go back to it.
        {"-S3 -B9600", 4, Dialog_Cancel, 0, "-S3 -B9600", 3},
        {"-S3 -B9600", NoPortChoice, Dialog_Cancel, 0, "-S3 -B9600", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " choice " + std::to_string(c.Choice));
        user_.PortChoice = c.Choice;
        user_.DialogAnswer = c.Answer;
        EXPECT_EQ(runCap(DllUv3Cap_TargetSetup, c.Text), c.Result);
        EXPECT_STREQ(text_, c.Written);
        EXPECT_EQ(Driver.TargetSettings.Port, c.PortAfter);
    }
}

TEST_F(SettingsDialogs, FlashSetupTicksFromTheBitsAndClicksChangeOnlyTheirOwn) {
    // The boxes stand for single bits: 256 erases, 512 programs and 1024 verifies. Clicking erase
    // in 1793 gives 1793 - 256 = 1537, and clicking verify in 256 gives 1280. Two clicks on the
    // same box restore the value. The warning depends on these three bits alone and comes only
    // after OK, so the cancelled case with none set stays silent.
    const struct {
        const char *Text;
        const char *Shown;
        std::vector<int> Clicks;
        int Answer;
        uint32_t Result;
        const char *Written;
        bool Warned;
    } cases[] = {
        {"-O0", "---", {}, Dialog_Ok, 1, "-S1 -B115200 -O0", true},
        {"-O1793", "EPV", {IDC_ERASE_FLASH}, Dialog_Ok, 1, "-S1 -B115200 -O1537", false},
        {"-O1793",
         "EPV",
         {IDC_ERASE_FLASH, IDC_PROGRAM_FLASH, IDC_VERIFY_FLASH},
         Dialog_Ok,
         1,
         "-S1 -B115200 -O1",
         true}, // bit 0 is kept, yet nothing is left to do
        {"-S4 -O256", "E--", {IDC_VERIFY_FLASH}, Dialog_Ok, 1, "-S4 -B115200 -O1280", false},
        {"-O512",
         "-P-",
         {IDC_PROGRAM_FLASH, IDC_PROGRAM_FLASH},
         Dialog_Ok,
         1,
         "-S1 -B115200 -O512",
         false},
        {"-O0", "---", {IDC_PROGRAM_FLASH}, Dialog_Cancel, 0, "-O0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        user_.Clicks = c.Clicks;
        user_.DialogAnswer = c.Answer;
        // The user object lives through all cases, so boxes recorded by the case before must be
        // dropped.
        user_.Boxes.clear();
        EXPECT_EQ(runCap(DllUv3Cap_FlashSetup, c.Text), c.Result);
        EXPECT_EQ(user_.BoxesShown, c.Shown);
        EXPECT_STREQ(text_, c.Written);
        if (c.Warned)
            EXPECT_THAT(user_.Boxes, ElementsAre(Warning));
        else
            EXPECT_THAT(user_.Boxes, IsEmpty());
    }
    // The last case ticked programming and then cancelled, so a zero here shows that the click did
    // not stay in the driver's settings.
    EXPECT_EQ(Driver.TargetSettings.Options, 0); // as the cancelled text gave it
}

TEST_F(SettingsDialogs, ARecordWithoutTextOpensNoDialog) {
    // A record without option text and a null record are both answered with 0 before any dialog is
    // built, which the dialog counter confirms.
    HostCapRecord record{};
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_TargetSetup, &record), 0u);
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_FlashSetup, &record), 0u);
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_FlashSetup, nullptr), 0u);
    EXPECT_EQ(user_.Dialogs, 0);
}

TEST_F(SettingsDialogs, TargetSettingsReconnectsOnlyForAnAcceptedChange) {
    // Port 3 is index 2, so choosing 2 changes nothing and no question is asked. Choosing 4 asks
    // the question, and only OK there moves the driver to port 5 and reconnects. Cancelling the
    // question puts port 3 back.
    const struct {
        const char *Name;
        int Choice, Answer, QuestionAnswer;
        bool Asked, Reconnected;
        int PortAfter;
    } cases[] = {
        {"same port", 2, Dialog_Ok, platform::MsgBox_AnswerOk, false, false, 3},
        {"no choice", NoPortChoice, Dialog_Ok, platform::MsgBox_AnswerOk, false, false, 3},
        {"dialog cancelled", 4, Dialog_Cancel, platform::MsgBox_AnswerOk, false, false, 3},
        {"question cancelled", 4, Dialog_Ok, platform::MsgBox_AnswerCancel, true, false, 3},
        {"accepted", 4, Dialog_Ok, platform::MsgBox_AnswerOk, true, true, 5},
    };
    HostMenuEntry &row = HostMenu[0];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
        // Set again for every case, since an accepted change would otherwise carry port 5 into the
        // next one.
        Driver.TargetSettings = TargetSettings{3, 9600, 0x700};
        // Emptied after the connect above, so anything logged once the handler has run can only
        // come from a reconnect.
        host_.Link.Exchanged.clear();
        user_.Boxes.clear();
        user_.PortChoice = c.Choice;
        user_.DialogAnswer = c.Answer;
        user_.BoxAnswer = c.QuestionAnswer;

        row.Handler(&row);

        EXPECT_EQ(user_.PortShown, 2);
        if (c.Asked)
            EXPECT_THAT(user_.Boxes, ElementsAre(Question));
        else
            EXPECT_THAT(user_.Boxes, IsEmpty());
        EXPECT_EQ(!host_.Link.Exchanged.empty(), c.Reconnected);
        EXPECT_EQ(Driver.TargetSettings.Port, c.PortAfter);
        EXPECT_EQ(Driver.TargetSettings.Baud, 9600);
    }
}

TEST_F(SettingsDialogs, AnAcceptedPortStaysWhenTheReconnectFailsAndReachesTheHostAtTheEnd) {
    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
    // Set after the first connect, so that one succeeds and only the handler's reconnect finds the
    // port closed.
    host_.Link.OpenPortResult = false;
    user_.PortChoice = 7;

    HostMenu[0].Handler(&HostMenu[0]);

    EXPECT_THAT(user_.Boxes, ElementsAre(Question)); // the handler adds nothing of its own
    // Index 7 is port 8. The failed reconnect does not undo the choice the user accepted.
    EXPECT_EQ(Driver.TargetSettings.Port, 8);
    // Ending the session writes the settings into the record that the host's constructor
    // registered through EnumUv351, so its "-S3 -B9600" becomes the new port with the options
    // filled in.
    AG_Init(AgInit_EndSession, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(host_.TargetRecord) + TargetRecord_OptionText,
                 "-S8 -B9600 -O1792");
}

#if !defined(_WIN32)
// Without windows every dialog ends as cancelled and the menu rows change nothing.
TEST(SettingsDialogsWithoutWindows, ActAsCancel) {
    // This test uses no fixture, so no scripted presenter is installed and the dialogs take their
    // default path.
    RecordingHost host;
    char text[TargetOptions_TextSize] = "-S2 -O0";
    HostCapRecord record{};
    record.OptionText = text;
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_TargetSetup, &record), 0u);
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_FlashSetup, &record), 0u);
    EXPECT_STREQ(text, "-S2 -O0");

    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
    host.Link.Exchanged.clear();
    const TargetSettings before = Driver.TargetSettings;
    // Calls the handler of each row up to the end marker. No exchange, no message box and an
    // unchanged port show that a dialog ending as cancelled has no side effects.
    for (HostMenuEntry *row = HostMenu; row->Kind != HostMenu_End; ++row)
        row->Handler(row);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
    EXPECT_THAT(host.Boxes, IsEmpty());
    EXPECT_EQ(Driver.TargetSettings.Port, before.Port);
    // The second row has a modeless dialog behind it; its window pointer must stay null, since a
    // set one would mark the dialog as open.
    EXPECT_EQ(HostMenu[1].Dialog->Window, nullptr);
}
#endif

} // namespace
