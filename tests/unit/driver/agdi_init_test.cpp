/*
 * Drives the driver's entry points AG_Init, EnumUv351 and DllUv3Cap as the debugger host would,
 * and checks what reaches the link and the host. Most tests build a RecordingHost first; it
 * records exchanged commands, message boxes and host events, and can be told to fail or to answer
 * differently. The driver's state is in the global Driver, so tests set the fields they depend on.
 * A session runs from connect to end, and posted events appear only after PumpPosted.
 */
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/host_menu.h"
#include "driver/ice/ice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Command numbers as they appear in Link.Exchanged, which records them in the order sent.
constexpr uint8_t ReleaseCommand = 49;
constexpr uint8_t RunCommand = 44;
constexpr uint8_t StopCommand = 43;

// The option text lies inside the raw target record at a fixed offset and is read up to its
// terminating zero.
std::string optionTextOf(const RecordingHost &host) {
    return reinterpret_cast<const char *>(host.TargetRecord) + TargetRecord_OptionText;
}

TEST(AgInitConnect, ConnectsWithTheSettingsAndAsksTheHostToRefresh) {
    RecordingHost host;
    // These leftovers are put in after the host is built, so the values checked below can only be
    // the work of the connect.
    Driver.SessionEnded = 1;
    Driver.FeatureFlags = 0xFFFF;
    Driver.HistoryCount = 9;

    EXPECT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);

    EXPECT_EQ(Driver.SessionEnded, 0);
    // 0xFFFF without its low seven bits, 0x7F, is 0xFF80. Those seven are the bits that query
    // items 1 to 7 read.
    EXPECT_EQ(Driver.FeatureFlags, 0xFF80u); // only the query bits are cleared
    EXPECT_EQ(Driver.HistoryCount, 0u);
    EXPECT_THAT(host.Texts("command"), ElementsAre("U $\n"));
    EXPECT_EQ(LinkOpen, 1);
    EXPECT_THAT(host.Boxes, IsEmpty());
}

TEST(AgInitConnect, ThePortThatDoesNotOpenAnswersOneAndSendsNothing) {
    RecordingHost host;
    // Makes the link refuse to open. The connect must then answer 1 without a single exchange or a
    // refresh command.
    host.Link.OpenPortResult = false;

    EXPECT_EQ(AG_Init(AgInit_Connect, nullptr), 1u);

    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
    EXPECT_THAT(host.Texts("command"), IsEmpty());
    EXPECT_EQ(LinkOpen, 0);
}

TEST(AgInitConnect, AnotherChipIsRefusedButStillReleasedAtTheEnd) {
    RecordingHost host;
    // Replaces the reply to command 52, which the chip check depends on. With 0x00 the connect
    // ends in the message box below.
    host.Link.DataFor[52] = {0x00};

    EXPECT_EQ(AG_Init(AgInit_Connect, nullptr), 1u);
    EXPECT_THAT(host.Texts("command"), IsEmpty());
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_NE(host.Boxes[0].find("Target IC is not QB73K302!"), std::string::npos);

    // The list is cleared so that only the end of the session is seen. Although the connect
    // answered 1, the chip had been reached and still has to be released.
    host.Link.Exchanged.clear();
    AG_Init(AgInit_EndSession, nullptr);
    EXPECT_THAT(host.Link.Exchanged, ElementsAre(ReleaseCommand));
}

TEST(AgInitSession, EndReleasesOnceWritesTheTextAndTellsTheHostEveryTime) {
    RecordingHost host;
    ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
    // Overwrites the text so that finding the settings there again proves that the end of the
    // session wrote them.
    std::strcpy(reinterpret_cast<char *>(host.TargetRecord) + TargetRecord_OptionText, "stale");
    host.Link.Exchanged.clear();

    EXPECT_EQ(AG_Init(AgInit_EndSession, nullptr), 0u);
    // The notice to the host is only queued by AG_Init. It shows up among the events once the
    // queue is pumped.
    host.PumpPosted();
    EXPECT_THAT(host.Link.Exchanged, ElementsAre(ReleaseCommand));
    EXPECT_EQ(optionTextOf(host), "-S3 -B9600 -O1792");
    EXPECT_THAT(host.Texts("posted 5"), testing::SizeIs(1));

    // The second end repeats two of the three effects: the text is written and the host told
    // again, but the release is not. Exchanged was not cleared in between, so a single release in
    // it means nothing was added, while the count of posted events has gone up to 2.
    std::strcpy(reinterpret_cast<char *>(host.TargetRecord) + TargetRecord_OptionText, "stale");
    EXPECT_EQ(AG_Init(AgInit_EndSession, nullptr), 0u);
    host.PumpPosted();
    EXPECT_THAT(host.Link.Exchanged, ElementsAre(ReleaseCommand)); // nothing more sent
    EXPECT_EQ(optionTextOf(host), "-S3 -B9600 -O1792");
    EXPECT_THAT(host.Texts("posted 5"), testing::SizeIs(2));
}

// Needs no connect first: ending a session that was never opened still notifies the host.
TEST(AgInitSession, SessionEndedIsPostedNotSent) {
    RecordingHost host;
    AG_Init(AgInit_EndSession, nullptr);
    EXPECT_THAT(host.Texts("posted 5"), IsEmpty()); // waits for the host's message loop
    host.PumpPosted();
    EXPECT_THAT(host.Texts("posted 5"), testing::SizeIs(1));
}

TEST(AgInitSession, AConnectAfterTheEndStartsAFreshSession) {
    RecordingHost host;
    AG_Init(AgInit_Connect, nullptr);
    AG_Init(AgInit_EndSession, nullptr);
    host.PumpPosted();
    // Drops the events of the first session, so whatever is found below belongs to the second
    // connect.
    host.Events.clear();

    EXPECT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
    host.PumpPosted();
    EXPECT_EQ(Driver.SessionEnded, 0);
    EXPECT_THAT(host.Texts("posted 5"), IsEmpty());
    EXPECT_THAT(host.Texts("command"), ElementsAre("U $\n"));
}

TEST(AgInitReset, RunsThenStopsTheTargetAndAsksTheHostToRefresh) {
    RecordingHost host;
    AG_Init(AgInit_Connect, nullptr);
    host.Link.Exchanged.clear();
    host.Events.clear();
    Driver.HistoryCount = 5;

    EXPECT_EQ(AG_Init(AgInit_ResetTarget, nullptr), 0u);

    // ElementsAre checks the order as well: the run goes out before the stop, with nothing else
    // sent.
    EXPECT_THAT(host.Link.Exchanged, ElementsAre(RunCommand, StopCommand));
    EXPECT_THAT(host.Texts("command"), ElementsAre("U $\n"));
    EXPECT_EQ(Driver.HistoryCount, 0u);
}

// Tests the two conditions one at a time. At first the window is there but the session has ended;
// then SessionEnded is put back to 0 and the window is taken away, so only the missing window can
// stop the reset.
TEST(AgInitReset, DoesNothingWithoutAWindowOrAfterTheEnd) {
    RecordingHost host;
    AG_Init(AgInit_Connect, nullptr);
    AG_Init(AgInit_EndSession, nullptr);
    host.Link.Exchanged.clear();
    host.Events.clear();

    EXPECT_EQ(AG_Init(AgInit_ResetTarget, nullptr), 0u);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
    EXPECT_THAT(host.Texts("command"), IsEmpty());

    Driver.SessionEnded = 0;
    AG_Init(AgInit_HostWindow, nullptr);
    EXPECT_EQ(AG_Init(AgInit_ResetTarget, nullptr), 0u);
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
}

TEST(AgInitFeatures, EveryQueryAnswersItsBitAndConnectClearsThem) {
    RecordingHost host;
    // 0x55 is binary 1010101. Item n reads bit n - 1, so items 1 to 7 answer 1, 0, 1, 0, 1, 0, 1.
    Driver.FeatureFlags = 0x55;
    const uint32_t expected[] = {1, 0, 1, 0, 1, 0, 1};
    for (uint32_t item = 1; item <= 7; ++item)
        EXPECT_EQ(AG_Init(AgInit_FeatureQuery + item, nullptr), expected[item - 1]) << item;
    // Items 8 and 0 lie just outside the seven queries and answer 0.
    EXPECT_EQ(AG_Init(AgInit_FeatureQuery + 8, nullptr), 0u);
    EXPECT_EQ(AG_Init(AgInit_FeatureQuery, nullptr), 0u);

    // The connect clears the bits, and neither the reset nor the end of the session may set them
    // again.
    AG_Init(AgInit_Connect, nullptr);
    AG_Init(AgInit_ResetTarget, nullptr);
    AG_Init(AgInit_EndSession, nullptr);
    for (uint32_t item = 1; item <= 7; ++item)
        EXPECT_EQ(AG_Init(AgInit_FeatureQuery + item, nullptr), 0u) << item;
}

TEST(AgInitCodes, OnlyTheLowSixteenBitsCountAndUnknownCodesDoNothing) {
    RecordingHost host;
    // The upper half is ignored, so this is an ordinary connect. It also opens the session that
    // the codes below must leave alone.
    EXPECT_EQ(AG_Init(0x12340000u | AgInit_Connect, nullptr), 0u);
    host.Link.Exchanged.clear();
    // Unknown codes answer 0, the same as success, so the host cannot tell them apart by the
    // result. The checks after the loop show that nothing was sent and the session stayed open.
    for (uint32_t code : {0x0000u, 0x0500u, 0x0FFFu, 0x0401u, 0x0301u, 0x0316u})
        EXPECT_EQ(AG_Init(code, nullptr), 0u) << code;
    EXPECT_THAT(host.Link.Exchanged, IsEmpty());
    EXPECT_EQ(Driver.SessionEnded, 0);
}

TEST(AgInitBindings, HandOverTheMenuAndTakeTheHostsVariables) {
    RecordingHost host;
    // AG_Init takes one untyped pointer whose meaning depends on the code. For the menu codes the
    // driver writes through it; for the others it keeps the address itself and reads or writes the
    // host's variable later. The checks therefore compare addresses, not values.
    HostMenuEntry *table = nullptr;
    void (*update)() = nullptr;
    uint32_t pc = 0;
    HostBreakpoint *first = nullptr;
    platform::WindowHandle activeDialog = nullptr;
    int instance = 0;

    AG_Init(AgInit_MenuTable, &table);
    AG_Init(AgInit_MenuUpdate, &update);
    AG_Init(AgInit_CurrentPC, &pc);
    AG_Init(AgInit_BreakList, &first);
    AG_Init(AgInit_ActiveDialog, &activeDialog);
    AG_Init(AgInit_HostInstance, &instance);

    ASSERT_EQ(table, HostMenu);
    EXPECT_STREQ(table[0].Text, "Target Settings");
    EXPECT_EQ(table[0].Dialog, nullptr);
    EXPECT_STREQ(table[1].Text, "Modeless Dialog");
    ASSERT_NE(table[1].Dialog, nullptr);
    EXPECT_EQ(table[1].Dialog->Left, -1);
    // The table carries no length. Its end is marked by the Kind of the last entry, so new entries
    // have to go before that one.
    EXPECT_EQ(table[2].Kind, HostMenu_End);
    EXPECT_EQ(update, &Menu_UpdateDialogs);
    EXPECT_EQ(Driver.HostCurrentPC, &pc);
    EXPECT_EQ(Driver.HostBreakList, &first);
    EXPECT_EQ(Driver.HostActiveDialog, &activeDialog);
    EXPECT_EQ(Driver.HostInstance, &instance);
    EXPECT_EQ(Driver.HostMessage, TestHostMessage);
}

// The flag outlasts the erase request and is cleared by the end of the session, not by the request
// itself.
TEST(AgInitFlash, TheEraseRequestTurnsDownloadOutputOnAndTheSessionEndTurnsItOff) {
    RecordingHost host;
    AG_Init(AgInit_Connect, nullptr);

    EXPECT_EQ(AG_Init(AgInit_FlashErase, nullptr), 0u);
    EXPECT_EQ(Driver.DownloadOutputFlag, 1);
    EXPECT_THAT(host.Texts("download"), ElementsAre("Flash Erase Done.\n"));

    AG_Init(AgInit_EndSession, nullptr);
    EXPECT_EQ(Driver.DownloadOutputFlag, 0);
}

TEST(Capabilities, TargetRecordIsTakenOnlyWithCodeTwo) {
    RecordingHost host;
    // Zero-filled, so the option text ends right after "-S9" and no other setting can be picked up
    // from the buffer.
    uint8_t other[2048] = {};
    std::strcpy(reinterpret_cast<char *>(other) + TargetRecord_OptionText, "-S9");

    // With any other code the pointer is not taken: the record and port 3 of the test host stay in
    // force.
    EXPECT_EQ(EnumUv351(other, 1), 0u);
    EXPECT_EQ(Driver.TargetRecord, host.TargetRecord);
    EXPECT_EQ(Driver.TargetSettings.Port, 3);

    EXPECT_EQ(EnumUv351(other, EnumUv351_TargetRecord), 8051u);
    EXPECT_EQ(Driver.TargetRecord, other);
    // The text is parsed as soon as the record is taken. "-S9" sets the port, and as it has no -B
    // part the baud rate falls to 115200.
    EXPECT_EQ(Driver.TargetSettings.Port, 9);
    EXPECT_EQ(Driver.TargetSettings.Baud, 115200);
}

TEST(Capabilities, QueriesAnswerAndLeaveTheTextAlone) {
    char text[64] = "-S2 -B9600 -O0";
    HostCapRecord record{};
    record.OptionText = text;
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_Family, &record), 8051u);
    EXPECT_EQ(DllUv3Cap(DllUv3Cap_Supported, &record), 1u);
    // A query the driver does not know answers 0. The text is compared at the end because the
    // record hands over a writable pointer to it.
    EXPECT_EQ(DllUv3Cap(3, &record), 0u);
    EXPECT_STREQ(text, "-S2 -B9600 -O0");
}

} // namespace
