// The debugger host's side of the driver interface: the window the driver writes its
// output to, the callback it sends commands, progress and the register window through,
// and the variables and target record handed over at binding.
#pragma once

#include "host/breakpoint_list.h"
#include "host/driver_library.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

struct RegViewHeader;

class HostSide {
  public:
    HostSide();
    ~HostSide();
    HostSide(const HostSide &) = delete;
    HostSide &operator=(const HostSide &) = delete;

    bool HasWindow() const { return window_ != nullptr; }
    // The option text the driver reads from the target record, and writes back there.
    void SetOptionText(const std::string &text);
    std::string OptionText() const;
    // The path without .hex of the image that a download reads; false when it is too long
    // for the record.
    bool SetImageBase(const std::string &base);
    // Hands the driver its bindings and the target record.
    void Bind(const DriverEntryPoints &driver);
    // Handles what the driver posted; true once it has reported the session ended.
    bool PumpMessages();

    // The register window the driver handed over at connect, or null.
    RegViewHeader *RegisterView() const { return registerView_; }
    BreakpointList &Breakpoints() { return breakpoints_; }
    uint32_t CurrentPC() const { return currentPC_; }
    // Steps or runs the target (AG_GoStep); a go takes a stop request through the window
    // from the moment its announcement (or null) is printed. True when such a request
    // stopped it.
    bool RunTarget(uint32_t code, uint32_t count, uint32_t *address, const char *announcement);
    // A limit on each go, in seconds (0: none); when it passes, the go is stopped as by a
    // Ctrl-C and TimedOut says so until the next go.
    void SetRunTimeout(uint32_t seconds) { runTimeout_ = seconds; }
    bool TimedOut() const { return timedOut_; }
    // A command that does not run the target must not report the last go's time-out.
    void ForgetTimeOut() { timedOut_ = false; }

    // Set once the driver reported a probe that did not answer; its report is not printed.
    bool ProbeSilent() const { return probeSilent_; }

  private:
    static intptr_t onMessage(void *context, uint32_t message, uintptr_t first, intptr_t second);
    static void onCallback(uint32_t code, void *data);
    void print(const char *text);
    // A breakpoint's command is the user's own; the driver's other commands (the window's
    // refresh after a connect) are its internal lines.
    bool givenByUser(const char *command) const;

    const DriverEntryPoints *driver_ = nullptr;
    platform::WindowHandle window_ = nullptr;
    std::vector<uint8_t> targetRecord_;
    platform::WindowHandle activeDialog_ = nullptr;
    BreakpointList breakpoints_;
    uint32_t currentPC_ = 0;
    void *menuTable_ = nullptr;
    void *menuUpdate_ = nullptr;
    RegViewHeader *registerView_ = nullptr;
    bool sessionEnded_ = false;
    bool inGo_ = false;
    bool stopRequested_ = false;
    bool probeSilent_ = false;
    uint32_t runTimeout_ = 0;
    bool timedOut_ = false;
};
