// The serial port's four modes. Mode 0 shifts 8 bits at one a machine cycle; mode 1
// sends 10-bit frames, modes 2 and 3 11-bit ones. TI rises at the start of the stop bit
// (mode 0: after the eighth bit), RI halfway through it.
#include "mcs51/serial_port.h"

#include "mcs51/sfr.h"

#include <algorithm>

namespace mcs51 {

namespace {

constexpr uint64_t kUnitsPerBit = 32;

struct FrameTiming {
    uint64_t transmitted; // TI rises
    uint64_t received;    // RI rises
    uint64_t end;
};

constexpr FrameTiming frameTiming(uint8_t mode) {
    switch (mode) {
    case 0:
        return {8 * kUnitsPerBit, 8 * kUnitsPerBit, 8 * kUnitsPerBit};
    case 1:
        return {9 * kUnitsPerBit, 9 * kUnitsPerBit + kUnitsPerBit / 2, 10 * kUnitsPerBit};
    default:
        return {10 * kUnitsPerBit, 10 * kUnitsPerBit + kUnitsPerBit / 2, 11 * kUnitsPerBit};
    }
}

uint8_t modeOf(uint8_t scon) { return scon >> 6; }

unsigned smodShift(uint8_t pcon) { return (pcon & sfr::PCON_SMOD) ? 1 : 0; }

} // namespace

void SerialPort::reset() {
    // A byte whose frame had not yet come to its end goes on the line again.
    if (receiving_ && !receiving_->flagged)
        waiting_.emplace_front(receiving_->value, receiving_->ninthBit);
    sending_.reset();
    receiving_.reset();
    receiveBuffer_ = 0;
}

void SerialPort::send(uint8_t value, uint8_t scon) {
    uint64_t start = lineTime_;
    if (sending_ && !sending_->flagged)
        lost_.push_back({sending_->value, SerialLoss::CutOff});
    else if (sending_)
        // TI is up and the stop bit is still going out: the next start bit follows it.
        start = std::max(start, sending_->start + frameTiming(sending_->mode).end);
    const uint8_t mode = modeOf(scon);
    sending_ = Frame{value, (scon & sfr::SCON_TB8) != 0, mode, start, false};
    if (mode == 0)
        shiftRegisterUsed_ = true;
}

void SerialPort::deliver(uint8_t value, bool ninthBit) { waiting_.emplace_back(value, ninthBit); }

void SerialPort::passCycles(unsigned cycles, uint8_t &scon, uint8_t pcon, uint64_t now) {
    switch (modeOf(scon)) {
    case 0: // fosc/12
        advance(uint64_t{cycles} * kUnitsPerBit, scon, now);
        break;
    case 2: // fosc/64, or fosc/32 with SMOD: 6 or 12 units a machine cycle
        advance(uint64_t{cycles} * (6u << smodShift(pcon)), scon, now);
        break;
    default:
        break;
    }
}

void SerialPort::timer1Overflow(uint8_t &scon, uint8_t pcon, uint64_t now) {
    // Modes 1 and 3: a bit every 32 overflows, or 16 with SMOD.
    const uint8_t mode = modeOf(scon);
    if ((mode == 1 || mode == 3) && busy())
        advance(uint64_t{1} << smodShift(pcon), scon, now);
}

void SerialPort::advance(uint64_t units, uint8_t &scon, uint64_t now) {
    if (!receiving_ && !waiting_.empty())
        startReceiving(lineTime_, scon);
    lineTime_ += units;

    if (sending_) {
        const FrameTiming timing = frameTiming(sending_->mode);
        if (!sending_->flagged && lineTime_ >= sending_->start + timing.transmitted) {
            sending_->flagged = true;
            scon |= sfr::SCON_TI;
            sent_.push_back({sending_->value, now});
        }
        if (sending_->flagged && lineTime_ >= sending_->start + timing.end)
            sending_.reset();
    }

    while (receiving_) {
        const FrameTiming timing = frameTiming(receiving_->mode);
        if (!receiving_->flagged && lineTime_ >= receiving_->start + timing.received)
            finishReceiving(scon);
        const uint64_t end = receiving_->start + timing.end;
        if (!receiving_->flagged || lineTime_ < end)
            break;
        receiving_.reset();
        // The far end sends back to back: the next start bit follows this stop bit.
        if (!waiting_.empty())
            startReceiving(end, scon);
    }
}

void SerialPort::startReceiving(uint64_t start, uint8_t scon) {
    const uint8_t mode = modeOf(scon);
    // In mode 0 the chip clocks the bits in itself, only once REN is set and RI clear.
    if (mode == 0 && (!(scon & sfr::SCON_REN) || (scon & sfr::SCON_RI)))
        return;
    const auto [value, ninthBit] = waiting_.front();
    waiting_.pop_front();
    receiving_ = Frame{value, ninthBit, mode, start, false};
    if (mode == 0)
        shiftRegisterUsed_ = true;
}

void SerialPort::finishReceiving(uint8_t &scon) {
    Frame &frame = *receiving_;
    frame.flagged = true;
    if (frame.mode != 0) {
        if (!(scon & sfr::SCON_REN)) {
            lost_.push_back({frame.value, SerialLoss::ReceiverOff});
            return;
        }
        if (scon & sfr::SCON_RI) {
            lost_.push_back({frame.value, SerialLoss::BufferFull});
            return;
        }
        if ((scon & sfr::SCON_SM2) && !frame.ninthBit) {
            lost_.push_back({frame.value, SerialLoss::AddressFilter});
            return;
        }
        scon = frame.ninthBit ? scon | sfr::SCON_RB8 : scon & ~sfr::SCON_RB8;
    }
    receiveBuffer_ = frame.value;
    scon |= sfr::SCON_RI;
}

std::vector<SentByte> SerialPort::takeSent() {
    std::vector<SentByte> bytes;
    bytes.swap(sent_);
    return bytes;
}

std::vector<LostByte> SerialPort::takeLost() {
    std::vector<LostByte> bytes;
    bytes.swap(lost_);
    return bytes;
}

} // namespace mcs51
