// Breakpoint marks, the limit of two, the hardware slots around a go and hits with counts.
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/shadow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The command that writes a breakpoint address into a hardware slot.
constexpr uint8_t SetBpAddress = 26;

// Keeps a host breakpoint list that the driver reads directly. The driver is given the address of
// the list head once, so records linked later by Add are visible to it without another call.
class Breakpoints : public testing::Test {
  protected:
    void SetUp() override {
        AG_Init(AgInit_BreakList, &first);
        ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u);
        // Drops the traffic of the connect but not the host's events, so the refresh command "U
        // $\n" is still in the command texts of each test.
        host.Link.Exchanged.clear();
        host.Link.Calls.clear();
    }

    // Links a record at the end of the host's list.
    HostBreakpoint &Add(uint32_t address, uint32_t flags = Bp_Enabled, uint32_t count = 1,
                        const char *command = nullptr) {
        // A deque does not move its elements when it grows at the end, so the links between
        // records and the references returned earlier stay valid. A vector would break both.
        HostBreakpoint &bp = records.emplace_back();
        bp.Flags = flags;
        // The top byte selects the memory space. 0xFF is code, so tests can write short addresses
        // such as 0x40.
        bp.Address = 0xFF000000 | address;
        bp.Count = count;
        bp.Command = command;
        // Walks the links rather than the records, so an empty list needs no special case: link
        // then still points at first.
        HostBreakpoint **link = &first;
        while (*link)
            link = &(*link)->Next;
        *link = &bp;
        return bp;
    }

    // The mask keeps just the bits 0x40, 0x10 and 0x08, so other attributes of the same address do
    // not disturb the comparison.
    uint16_t Marks(uint32_t address) { return *Shadow_AttrPtr(0xFF000000 | address) & 0x58; }

    RecordingHost host;
    HostBreakpoint *first = nullptr;
    std::deque<HostBreakpoint> records;
};

TEST_F(Breakpoints, SetMarksFollowTheEnabledBit) {
    HostBreakpoint &bp = Add(0x40);
    uint32_t address = bp.Address;
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Set, 0, &address, &bp), &bp);
    EXPECT_EQ(Marks(0x40), Attr_BpEnabled);
    // Clearing the flag alone does not move the mark. The Change call reads the flag and swaps the
    // enabled mark for the disabled one.
    bp.Flags = 0;
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Change, 0, &address, &bp), &bp);
    EXPECT_EQ(Marks(0x40), Attr_BpDisabled);
    EXPECT_EQ(AG_BpInfo(BpInfo_Marks, &address), Attr_BpDisabled);
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Clear, 0, &address, &bp), &bp);
    EXPECT_EQ(Marks(0x40), 0);

    // Top byte 0x01 selects xdata, where there is no page of attributes. Setting is refused with
    // null, and asking for marks gives the no-page value instead of 0.
    uint32_t xdata = 0x01000040;
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Set, 0, &xdata, &bp), nullptr);
    EXPECT_EQ(AG_BpInfo(BpInfo_Marks, &xdata), BpInfo_NoPage);
}

// Accept answers with the record itself when the kind is supported and with null when it is not.
// It is asked without an address.
TEST_F(Breakpoints, OnlyTheSecondConditionalKindIsRefused) {
    HostBreakpoint &cond1 = Add(0x10, Bp_Enabled | Bp_KindCond1);
    HostBreakpoint &cond2 = Add(0x20, Bp_Enabled | Bp_KindCond2);
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Accept, 0, nullptr, &cond1), &cond1);
    EXPECT_EQ(AG_BreakFunc(BreakFunc_Accept, 0, nullptr, &cond2), nullptr);
}

TEST_F(Breakpoints, AThirdEnabledBreakpointIsRefusedWithOneMessage) {
    Add(0x10);
    Add(0x20);
    HostBreakpoint &third = Add(0x30);
    uint32_t address = third.Address;
    // Set itself applies no limit, so the third breakpoint is marked at first. The Admit call that
    // follows counts the list, and on refusal it has to take back both the mark and the enabled
    // flag.
    AG_BreakFunc(BreakFunc_Set, 0, &address, &third);

    EXPECT_EQ(AG_BpInfo(BpInfo_Admit, &address), 0u);

    EXPECT_THAT(host.Boxes, ElementsAre("QB73K302|The Break Point should less than 2 points"));
    EXPECT_EQ(Marks(0x30), 0);
    EXPECT_EQ(third.Flags & Bp_Enabled, 0u);
    EXPECT_EQ(records[0].Flags & Bp_Enabled, Bp_Enabled);
}

// The breakpoint being enabled is left out of the count. One other is enabled, this one makes two,
// and so the limit is not exceeded and no message appears.
TEST_F(Breakpoints, EnablingAgainCountsOnlyTheOthers) {
    HostBreakpoint &a = Add(0x10);
    Add(0x20);
    uint32_t address = a.Address;
    AG_BreakFunc(BreakFunc_Set, 0, &address, &a);
    AG_BpInfo(BpInfo_DisableAt, &address);
    EXPECT_EQ(Marks(0x10), Attr_BpDisabled);
    EXPECT_EQ(AG_BpInfo(BpInfo_EnableAt, &address), 0u);
    EXPECT_EQ(Marks(0x10), Attr_BpEnabled);
    EXPECT_THAT(host.Boxes, IsEmpty());
}

TEST_F(Breakpoints, DisableAllAndClearAllCountTheirRecords) {
    for (uint32_t address : {0x10u, 0x20u, 0x30u}) {
        HostBreakpoint &bp = Add(address);
        AG_BreakFunc(BreakFunc_Set, 0, &address, &bp);
    }
    Add(0x40, 0); // disabled
    // Only the three enabled records are counted here, while ClearAll below counts all four, the
    // disabled one included.
    EXPECT_EQ(AG_BpInfo(BpInfo_DisableAll, nullptr), 3u);
    EXPECT_EQ(Marks(0x10), Attr_BpDisabled);
    EXPECT_EQ(AG_BpInfo(BpInfo_ClearAll, nullptr), 4u);
    EXPECT_EQ(Marks(0x10), 0);
}

// A count of 3 lets two hits pass, going from 3 to 2 to 1, and the third one stops. It stays at 1
// and does not reach 0, so later hits stop as well. A breakpoint with a command sends it to the
// host and goes on.
TEST_F(Breakpoints, CountsPassHitsAndCommandsGoToTheHost) {
    Add(0x10, Bp_Enabled, 3);
    Add(0x20, Bp_Enabled, 1, "echo hit\n");
    EXPECT_EQ(Bp_CheckHit(0xFF000010), Hit_GoOn);
    EXPECT_EQ(Bp_CheckHit(0xFF000010), Hit_GoOn);
    EXPECT_EQ(Bp_CheckHit(0xFF000010), Hit_Stop);
    EXPECT_EQ(records[0].Count, 1u);
    EXPECT_EQ(Bp_CheckHit(0xFF000020), Hit_GoOn);
    EXPECT_THAT(host.Texts("command"), ElementsAre("U $\n", "echo hit\n"));
    EXPECT_EQ(Bp_CheckHit(0xFF000030), Hit_None);
}

TEST_F(Breakpoints, ArmingProgramsEnabledExecutionBreakpointsOnce) {
    Add(0x10);
    Add(0x20);
    Add(0x30, 0);
    // The second argument is an address to run to. It equals that of the second record, which is
    // remembered as the one being waited for.
    EXPECT_EQ(Bp_ArmAll(1, 0xFF000020), 1);
    EXPECT_EQ(Driver.UntilBreakpoint, &records[1]);
    EXPECT_THAT(host.Link.Calls,
                testing::Contains("26: 0F 42 01 02 00 10 FF /6 copy")); // slot 0 <- 0x0010
    // Arming again while armed must answer 1 without sending anything, so the number of exchanges
    // is compared before and after.
    const size_t armed = host.Link.Exchanged.size();
    EXPECT_EQ(Bp_ArmAll(1, 0xFFFFFFFF), 1); // already armed
    EXPECT_EQ(host.Link.Exchanged.size(), armed);
}

// One enabled conditional breakpoint is enough to keep even the plain one at 0x10 out of the
// hardware slots. Arming still answers 1, so the result does not tell whether any slot was
// written.
TEST_F(Breakpoints, AnEnabledConditionalBreakpointKeepsTheSlotsEmpty) {
    Add(0x10);
    Add(0x20, Bp_Enabled | Bp_KindCond1);
    EXPECT_EQ(Bp_ArmAll(1, 0xFFFFFFFF), 1);
    EXPECT_EQ(Driver.CondBpCount1, 1u);
    EXPECT_THAT(host.Link.Exchanged, testing::Not(testing::Contains(SetBpAddress)));
}

} // namespace
