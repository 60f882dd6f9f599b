// A debugger host and an emulator link in miniature: the host records what the driver
// sends it, the link records the command id of every exchange and answers like a
// QB73K302 probe.
#pragma once

#include "driver/ice/link_binding.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostEvent {
    std::string Kind; // "output", "download", "posted 5", "command", "progress"
    std::string Text;
};

class RecordingHost {
  public:
    RecordingHost(); // a fresh driver, bound to this host and link
    ~RecordingHost();
    RecordingHost(const RecordingHost &) = delete;
    RecordingHost &operator=(const RecordingHost &) = delete;

    void PumpPosted();
    std::vector<std::string> Texts(const std::string &kind) const;

    std::vector<HostEvent> Events;
    std::vector<uint8_t> Commands;  // command ids exchanged with the probe
    std::vector<std::string> Boxes; // message boxes as "caption|text"
    bool OpenPortResult = true;
    uint8_t ChipStatus = 0x80;
    uint16_t BreakpointReadBack = 0x0800;

    platform::WindowHandle Window = nullptr;
    uint8_t TargetRecord[4096] = {};

  private:
    LinkEntryPoints link_{};
    platform::MessageSink previousSink_ = nullptr;
};

// The host's message number in these tests.
constexpr uint32_t TestHostMessage = platform::Ui_FirstHostMessage + 7;
