#include "usb_ops.h"

#include <algorithm>

#include "bridge_state.h"
#include "usb_list.h"

namespace {

UsbBridge &Device() { return *Bridge().System.Usb; }

// The pipes are open only for the length of one exchange.
class PipeExchange {
  public:
    PipeExchange() : open_(Device().OpenPipes()) {}
    ~PipeExchange() {
        if (open_) {
            Device().ClosePipes();
        }
    }
    PipeExchange(const PipeExchange &) = delete;
    PipeExchange &operator=(const PipeExchange &) = delete;

    bool IsOpen() const { return open_; }

    // Each sequence ends with the bridge's status byte, whose meaning is the bridge's own.
    // A transfer that fails ends the sequence, so nothing waits for an answer that cannot come.
    bool WriteSequence(const UsbList &list) {
        uint8_t status = 0;
        return Device().WritePacket(list.Command()) && Device().WritePacket(list.Operands()) &&
               Device().Read(&status, 1);
    }

    bool ReadSequence(const UsbList &list, UsbPacket &reply) {
        uint8_t status = 0;
        return Device().WritePacket(list.Command()) && Device().Read(reply.data(), reply.size()) &&
               Device().Read(&status, 1);
    }

  private:
    bool open_;
};

bool RunWrite(uint8_t code, uint8_t operand = 0) {
    PipeExchange exchange;
    if (!exchange.IsOpen()) {
        return false;
    }
    UsbList list(UsbCode::WriteSequence);
    list.Add(code, operand);
    list.Finish();
    return exchange.WriteSequence(list);
}

void Nothing() {}
uint8_t LineHigh() { return 1; }

void Start() { RunWrite(UsbCode::Start); }
void Stop() { RunWrite(UsbCode::Stop); }
void Ack() { RunWrite(UsbCode::Ack); }
void Nack() { RunWrite(UsbCode::Nack); }

// The bridge reports no acknowledge: 1 means only that the byte reached the bridge.
uint8_t SendByte(uint8_t value) { return RunWrite(UsbCode::Send, value) ? 1 : 0; }

uint8_t ReadByte() {
    PipeExchange exchange;
    if (!exchange.IsOpen()) {
        return 0;
    }
    UsbList list(UsbCode::ReadSequence);
    list.Add(UsbCode::Read);
    list.Finish();
    UsbPacket reply{};
    exchange.ReadSequence(list, reply);
    return reply[1];
}

uint8_t ExecCommand(uint8_t readFlag, const uint8_t *data, uint8_t writeCount, uint8_t readCount,
                    uint8_t *readBuffer) {
    const UsbTransactionLists lists = UsbList_Transaction(readFlag, data, writeCount, readCount);
    if (!lists.Fits) {
        return 0;
    }
    const bool reads = readFlag == 1;
    if (reads) {
        std::fill_n(readBuffer, readCount, uint8_t{0});
    }
    PipeExchange exchange;
    if (!exchange.IsOpen() || !exchange.WriteSequence(lists.Write)) {
        return 0;
    }
    if (!reads) {
        return 1;
    }
    UsbPacket reply{};
    const bool ok = exchange.ReadSequence(lists.Read, reply);
    std::copy_n(reply.begin() + 1, readCount, readBuffer);
    return ok ? 1 : 0;
}

} // namespace

const I2C_OpTable Usb_OpTable = {
    {Nothing, Nothing, Nothing, Nothing, LineHigh, LineHigh},
    Start,
    Stop,
    Ack,
    Nack,
    SendByte,
    ReadByte,
    ExecCommand,
};
