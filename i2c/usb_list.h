// Operation lists for the USB bridge: a command packet of codes and, for a write
// sequence, an operand packet whose byte at each index belongs to the code at that index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge_system.h"

namespace UsbCode {
inline constexpr uint8_t WriteSequence = 0x38;
inline constexpr uint8_t ReadSequence = 0x3A;
inline constexpr uint8_t Start = 0x08;
inline constexpr uint8_t Stop = 0x09;
inline constexpr uint8_t Ack = 0x0A;
inline constexpr uint8_t Nack = 0x0B;
inline constexpr uint8_t Send = 0x0D;
inline constexpr uint8_t Read = 0x10;
inline constexpr uint8_t ReadAndAck = 0x11;
inline constexpr uint8_t End = 0x17;
} // namespace UsbCode

class UsbList {
  public:
    explicit UsbList(uint8_t sequenceKind) { command_[0] = sequenceKind; }

    void Add(uint8_t code, uint8_t operand = 0);

    // Ends the list; false when it did not fit one packet.
    bool Finish();

    const UsbPacket &Command() const { return command_; }
    const UsbPacket &Operands() const { return operands_; }

  private:
    UsbPacket command_{};
    UsbPacket operands_{};
    size_t next_ = 1;
    bool overflowed_ = false;
};

// The two lists of a whole transaction; the read list is used only when readFlag is 1.
struct UsbTransactionLists {
    UsbList Write{UsbCode::WriteSequence};
    UsbList Read{UsbCode::ReadSequence};
    bool Fits = false;
};

UsbTransactionLists UsbList_Transaction(uint8_t readFlag, const uint8_t *data, uint8_t writeCount,
                                        uint8_t readCount);
