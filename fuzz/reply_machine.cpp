// The link's reply machine: exchanges under any command id, request and reply length, each
// fed whatever bytes arrive, on any port number. It must never write outside its buffers,
// and its receive position must stay inside the receive buffer.
//
// Input, exchange after exchange: command id, request length, the request, expected reply
// length (signed), busy flag, port choice, count of reply bytes, the reply bytes. Bytes
// past the end of the input read as 0.
#include "platform/sys.h"
#include "platform/ui.h"
#include "serlink/link_state.h"
#include "serlink/reply_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace serlink;

class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return position_ >= size_; }
    uint8_t Next() { return Empty() ? 0 : data_[position_++]; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t position_ = 0;
};

int answerOk(const char *, const char *, unsigned) { return platform::MsgBox_AnswerOk; }

// Mostly a real port; now and then one outside 1 to 24.
int portFor(uint8_t choice) {
    return choice < 0xF0 ? 1 + choice % 24 : static_cast<int8_t>(choice) * 3;
}

// As an exchange leaves the state when it starts, with the input's choice of values.
int startExchange(Input &input) {
    LinkState &s = Link_State();
    s.CurrentCommand.store(input.Next());
    const int requestLength = input.Next();
    for (int i = 0; i < requestLength; ++i)
        s.Request.Set(i, input.Next());
    s.RequestLength.store(requestLength);
    s.ExpectedReplyLength.store(static_cast<int8_t>(input.Next()));
    s.Busy.store(input.Next() & 1);
    s.Receive.Clear(ReceiveClearedBytes);
    s.ReceivePosition.store(0);
    s.StartWait.store(1);
    platform::Event_Reset(s.Reply);
    return portFor(input.Next());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::Ui_SetMessageSink(answerOk);
    Input input(data, size);
    while (!input.Empty()) {
        const int port = startExchange(input);
        for (int count = input.Next(); count > 0 && !input.Empty(); --count) {
            FeedReplyByte(input.Next(), port);
            const int position = Link_State().ReceivePosition.load();
            if (position < 0 || position > ReceiveCapacity) {
                std::fprintf(stderr, "receive position %d outside the buffer\n", position);
                std::abort();
            }
        }
    }
    return 0;
}
