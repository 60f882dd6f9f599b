// Puts the process's link state back to "port open, idle" and records message boxes.
#pragma once

#include "platform/ui.h"
#include "serlink/link_state.h"

#include <mutex>
#include <string>
#include <vector>

namespace serlink::test {

// The sink is a plain function, so the recorded texts are static and shared by all recorders. Each
// recorder restores the sink it replaced, so nested ones must end in reverse order.
class MessageRecorder {
  public:
    MessageRecorder() { previous_ = platform::Ui_SetMessageSink(&record); }
    ~MessageRecorder() { platform::Ui_SetMessageSink(previous_); }

    static std::vector<std::string> Texts() {
        std::lock_guard guard(mutex());
        return texts();
    }
    static void Clear() {
        std::lock_guard guard(mutex());
        texts().clear();
    }

  private:
    // Answers OK at once instead of waiting for a user. The lock is needed because boxes can be
    // raised from a probe's feeder thread.
    static int record(const char *, const char *text, unsigned) {
        std::lock_guard guard(mutex());
        texts().push_back(text);
        return platform::MsgBox_AnswerOk;
    }
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string> &texts() {
        static std::vector<std::string> t;
        return t;
    }
    platform::MessageSink previous_;
};

// Call it only while no exchange is running, since it forces Busy to 0. StartWait at 1 makes the
// next reply begin with 0x0F.
inline void ResetLinkState(int portOpen = 1) {
    LinkState &s = Link_State();
    s.PortOpen.store(portOpen);
    s.CurrentCommand.store(IdleCommand);
    s.RequestLength.store(0);
    s.ExpectedReplyLength.store(0);
    s.CopyFlag.store(0);
    s.Receive.Clear(ReceiveCapacity);
    s.ReceivePosition.store(0);
    s.ReplyData.Clear(ReplyDataSize);
    s.Busy.store(0);
    s.StartWait.store(1);
    platform::Event_Reset(s.Reply);
    platform::Event_Reset(s.Done);
    MessageRecorder::Clear();
}

} // namespace serlink::test
