// A connected driver with the host's breakpoint list and PC bound, and helpers that run
// the target and look at what it did.
#pragma once

#include "target_fixture.h"

#include "driver/agdi.h"
#include "driver/breakpoints.h"
#include "driver/driver_state.h"
#include "driver/ice/ice.h"
#include "platform/ui.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <deque>

constexpr uint8_t StepInterrupt = 24;
constexpr uint8_t SetBpAddress = 26;
constexpr uintptr_t StopButton = 99; // the host's own message for its stop button

class Execution : public TargetTest {
  protected:
    void SetUp() override {
        AG_Init(AgInit_BreakList, &first);
        AG_Init(AgInit_CurrentPC, &hostPC);
    }

    // Connects with the counter program held in reset, so that a go starts it afresh.
    void ConnectCounter() {
        Connect("counter");
        AG_Init(AgInit_ResetTarget, nullptr);
        probe->Exchanged.clear();
    }

    HostBreakpoint &Break(const std::string &symbol, uint32_t count = 1,
                          const char *command = nullptr, uint32_t kind = Bp_KindExec) {
        HostBreakpoint &bp = BreakAt(firmware->Address(symbol), count);
        bp.Flags = kind | Bp_Enabled;
        bp.Command = command;
        return bp;
    }
    HostBreakpoint &BreakAt(uint32_t offset, uint32_t count = 1) {
        HostBreakpoint &bp = records.emplace_back();
        bp.Flags = Bp_KindExec | Bp_Enabled;
        bp.Address = 0xFF000000 | offset;
        bp.Count = count;
        HostBreakpoint **link = &first;
        while (*link)
            link = &(*link)->Next;
        *link = &bp;
        return bp;
    }

    uint32_t Go() { return AG_GoStep(GoStep_Go, 0, nullptr); }
    uint32_t GoUntil(const std::string &symbol) {
        uint32_t address = 0xFF000000 | firmware->Address(symbol);
        return AG_GoStep(GoStep_GoUntil, 0, &address);
    }
    uint32_t At(const std::string &symbol) { return 0xFF000000 | firmware->Address(symbol); }
    size_t Sent(uint8_t command) {
        return static_cast<size_t>(
            std::count(probe->Exchanged.begin(), probe->Exchanged.end(), command));
    }
    uint8_t Calls() { return Iram(static_cast<uint8_t>(firmware->Address("calls"))); }

    HostBreakpoint *first = nullptr;
    uint32_t hostPC = 0;
    std::deque<HostBreakpoint> records;
    // The host presses its stop button after that many of the go's polls.
    void StopAfterPolls(int polls) {
        host.OnOwnMessage = [this, polls](uintptr_t first) {
            if (first != StopButton)
                return;
            if (++pollsSeen_ >= polls)
                AG_GoStep(GoStep_Stop, 0, nullptr);
            else
                platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
        };
        pollsSeen_ = 0;
        platform::Ui_PostMessage(host.Window, TestHostMessage, StopButton, 0);
    }
    void Unlink(HostBreakpoint &bp) {
        for (HostBreakpoint **link = &first; *link; link = &(*link)->Next)
            if (*link == &bp) {
                *link = bp.Next;
                break;
            }
    }

  private:
    int pollsSeen_ = 0;
};
