#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace mcs51 {

// A byte the program sent, with the machine cycle count at the end of the instruction
// during which its TI rose.
struct SentByte {
    uint8_t value;
    uint64_t cycle;
};

enum class SerialLoss {
    ReceiverOff,   // REN was clear
    BufferFull,    // RI was still set for the byte before
    AddressFilter, // SM2 was set and the ninth bit (the stop bit in mode 1) was 0
    CutOff,        // the program wrote SBUF again before the byte's data bits were out
};

struct LostByte {
    uint8_t value;
    SerialLoss reason;
};

// The 8051 serial port and the line to its far end. Line time counts in 1/32 of a bit:
// machine cycles drive it in modes 0 and 2, timer 1's overflows in modes 1 and 3, so the
// program's own set-up decides the rate and nothing moves while the core stands still.
class SerialPort {
  public:
    // A chip reset: frames in progress are abandoned; bytes the far end has not yet
    // put on the line keep waiting.
    void reset();

    // The program wrote SBUF; `scon` chooses the mode.
    void send(uint8_t value, uint8_t scon);
    // A byte from the far end. `ninthBit` is the ninth data bit in modes 2 and 3 and the
    // stop bit in mode 1; an 8N1 terminal's stop bit makes it 1.
    void deliver(uint8_t value, bool ninthBit = true);

    // Line time passes. `scon` takes TI, RI and RB8; `now` stamps what is sent.
    void passCycles(unsigned cycles, uint8_t &scon, uint8_t pcon, uint64_t now);
    void timer1Overflow(uint8_t &scon, uint8_t pcon, uint64_t now);
    // Whether line time matters: a frame is on the line or a byte waits for one.
    bool busy() const { return sending_ || receiving_ || !waiting_.empty(); }

    uint8_t receiveBuffer() const { return receiveBuffer_; }
    // Bytes from the far end not yet received or lost.
    std::size_t waiting() const { return waiting_.size() + (receiving_ ? 1 : 0); }
    // Whether a frame ever went in mode 0, the shift register, which has no line to a
    // terminal.
    bool shiftRegisterUsed() const { return shiftRegisterUsed_; }

    std::vector<SentByte> takeSent();
    std::vector<LostByte> takeLost();

  private:
    struct Frame {
        uint8_t value;
        bool ninthBit;
        uint8_t mode;
        uint64_t start; // line time of the start bit
        bool flagged;   // TI or RI has risen (or the byte was lost)
    };

    void advance(uint64_t units, uint8_t &scon, uint64_t now);
    void startReceiving(uint64_t start, uint8_t scon);
    void finishReceiving(uint8_t &scon);

    uint64_t lineTime_ = 0;
    std::optional<Frame> sending_;
    std::optional<Frame> receiving_;
    std::deque<std::pair<uint8_t, bool>> waiting_;
    uint8_t receiveBuffer_ = 0;
    bool shiftRegisterUsed_ = false;
    std::vector<SentByte> sent_;
    std::vector<LostByte> lost_;
};

} // namespace mcs51
