// Every host call: refused on entry once the session has ended or while the target runs,
// and closing a session that ended during the call, once.
#include "recording_host.h"

#include "driver/agdi.h"
#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr uint8_t Release = 49;

struct ExportCase {
    const char *Name;
    std::function<uint32_t()> Call; // crosses the wire at least once
    // Result expected once the session has ended: 1 from the memory and register calls, 0 from the
    // two breakpoint calls.
    uint32_t RefusedWhenEnded;
    bool RefusedWhileRunning;
};

// The lambdas in the table capture nothing, so the arguments they point to live at namespace
// scope; nothing in these tests resets them between calls.
uint8_t buffer[4];
MemAddrRecord xdataRecord{0x01000000, 0};
MemAttRecord attRecord{};
uint32_t value = 0;
uint32_t codeAddress = 0xFF000010;
HostBreakpoint record{};

// The result of AG_BreakFunc is turned into 7 or 0, so an expected 0 means that the call gave
// nothing back.
std::vector<ExportCase> exportCases() {
    return {
        {"AG_MemAcc", [] { return AG_MemAcc(MemAcc_Read, buffer, &xdataRecord, 2); }, 1, true},
        {"AG_MemAtt", [] { return AG_MemAtt(MemAtt_Pointer, 0, &attRecord); }, 1, true},
        {"AG_AllReg", [] { return AG_AllReg(Regs_CodeRead, nullptr); }, 1, true},
        {"AG_RegAcc", [] { return AG_RegAcc(Regs_CodeRead, 0, &value); }, 1, true},
        {"AG_BpInfo", [] { return AG_BpInfo(BpInfo_Marks, &codeAddress); }, 0, false},
        {"AG_BreakFunc",
         [] { return AG_BreakFunc(BreakFunc_Set, 0, &codeAddress, &record) ? 7u : 0u; }, 0, false},
    };
}

class ExportGuard : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(AG_Init(AgInit_Connect, nullptr), 0u); }
    // Pumps the queue first, because a posted message is recorded only when it is handled. The
    // list keeps growing until Events is cleared, so a count that stays at 1 means no further
    // message was posted.
    std::vector<std::string> Posted() {
        host.PumpPosted();
        return host.Texts("posted 5");
    }
    RecordingHost host;
};

TEST_F(ExportGuard, AnEndedSessionRefusesEveryCallWithoutASecondMessage) {
    AG_Init(AgInit_EndSession, nullptr);
    ASSERT_EQ(Posted().size(), 1u);
    for (const ExportCase &c : exportCases()) {
        host.Link.Exchanged.clear();
        EXPECT_EQ(c.Call(), c.RefusedWhenEnded) << c.Name;
        EXPECT_THAT(host.Link.Exchanged, IsEmpty()) << c.Name;
        EXPECT_EQ(Posted().size(), 1u) << c.Name;
    }
}

TEST_F(ExportGuard, ARunningTargetRefusesMemoryAndRegisters) {
    Driver.TargetRunning = 1;
    for (const ExportCase &c : exportCases()) {
        if (!c.RefusedWhileRunning)
            continue;
        host.Link.Exchanged.clear();
        EXPECT_EQ(c.Call(), 1u) << c.Name;
        EXPECT_THAT(host.Link.Exchanged, IsEmpty()) << c.Name;
    }
}

TEST_F(ExportGuard, AnInitCallAfterTheEndPostsAgainEveryTime) {
    AG_Init(AgInit_EndSession, nullptr);
    AG_Init(0x201, nullptr);
    AG_Init(AgInit_ResetTarget, nullptr);
    EXPECT_EQ(Posted().size(), 3u);
}

TEST_F(ExportGuard, ASessionEndedDuringACallIsClosedOnceOnTheWayOut) {
    for (const ExportCase &c : exportCases()) {
        // Name is a char pointer; wrapping the literal in std::string compares the text instead of
        // the addresses.
        if (c.Name == std::string("AG_MemAtt") || c.Name == std::string("AG_BpInfo") ||
            c.Name == std::string("AG_BreakFunc"))
            continue; // they cross no wire; the breakpoint message box path is below
        // The previous round left the session ended, so each round connects again. The records are
        // cleared after that, which keeps the connection's own exchanges and older posted messages
        // out of the counts.
        AG_Init(AgInit_Connect, nullptr);
        host.Events.clear();
        host.Link.Exchanged.clear();
        // What a host does through a message it handles while the driver waits.
        host.Link.OnExchange = [](uint8_t) { Driver.SessionEnded = 1; };
        c.Call();
        // The hook has to go before the next round, or an exchange made by its connect call would
        // end the session again.
        host.Link.OnExchange = nullptr;
        EXPECT_EQ(Posted().size(), 1u) << c.Name;
        EXPECT_EQ(std::count(host.Link.Exchanged.begin(), host.Link.Exchanged.end(), Release), 1)
            << c.Name;
    }
}

TEST_F(ExportGuard, ASessionEndedWhileTheLimitMessageIsOpenIsClosedOnce) {
    // Three enabled breakpoints at 0xFF000010 to 0xFF000012, chained through Next with null at the
    // end; asking to admit the third one opens the message box.
    HostBreakpoint bps[3]{};
    for (int i = 0; i < 3; ++i) {
        bps[i].Flags = Bp_Enabled;
        bps[i].Address = 0xFF000010u + static_cast<uint32_t>(i);
        bps[i].Next = i < 2 ? &bps[i + 1] : nullptr;
    }
    HostBreakpoint *first = bps;
    AG_Init(AgInit_BreakList, &first);
    host.OnMessageBox = [] { Driver.SessionEnded = 1; };
    uint32_t address = bps[2].Address;
    EXPECT_EQ(AG_BpInfo(BpInfo_Admit, &address), 0u);
    EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(ExportGuard, AProbeThatStopsAnsweringIsNamedOncePerCall) {
    // AG_MemAcc still returns 0 although nothing is answered; the failure shows only as a single
    // output line, however many of the 40 refusals the call uses up.
    host.Link.Script(Refusals(40));
    EXPECT_EQ(AG_MemAcc(MemAcc_Read, buffer, &xdataRecord, 2), 0u);
    EXPECT_THAT(host.Texts("output"),
                ElementsAre("*** Error: the probe on COM3 did not answer (check the cable, the "
                            "port number and the probe's power)\n"));
}

} // namespace
