// A debugger host in miniature that records what the driver sends it, over the scripted
// link, which answers connect like a QB73K302 probe.
#pragma once

#include "fake_link.h"
#include "platform/ui.h"

#include <cstdint>
#include <functional>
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
    std::vector<std::string> Boxes;     // message boxes as "caption|text"
    std::vector<unsigned> BoxStyles;    // and their styles, in the same order
    std::function<void()> OnMessageBox; // what the host does while a box is open
    // What the host does with a message of its own (first word not the driver's) when the
    // driver dispatches it while the target runs.
    std::function<void(uintptr_t first)> OnOwnMessage;
    FakeLink Link;

    platform::WindowHandle Window = nullptr;
    uint8_t TargetRecord[4096] = {};

  private:
    platform::MessageSink previousSink_ = nullptr;
};

// The host's message number in these tests.
constexpr uint32_t TestHostMessage = platform::Ui_FirstHostMessage + 7;
