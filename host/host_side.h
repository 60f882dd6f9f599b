// The debugger host's side of the driver interface: the window the driver writes its
// output to, the callback it sends commands and progress through, and the variables and
// target record handed over at binding.
#pragma once

#include "host/driver_library.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostBreakpoint;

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
    // Hands the driver its bindings and the target record.
    void Bind(const DriverEntryPoints &driver);
    // Handles what the driver posted; true once it has reported the session ended.
    bool PumpMessages();

  private:
    static intptr_t onMessage(void *context, uint32_t message, uintptr_t first, intptr_t second);

    platform::WindowHandle window_ = nullptr;
    std::vector<uint8_t> targetRecord_;
    platform::WindowHandle activeDialog_ = nullptr;
    HostBreakpoint *firstBreakpoint_ = nullptr;
    uint32_t currentPC_ = 0;
    void *menuTable_ = nullptr;
    void *menuUpdate_ = nullptr;
    bool sessionEnded_ = false;
};
