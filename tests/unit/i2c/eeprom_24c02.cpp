/*
 * Decodes bus traffic from line levels alone: an SDA change while SCL stays high is a start or a
 * stop, and the SCL edges move bits. Rising edges count and sample, while falling edges change
 * what the device drives and advance the phase. Written bytes wait in a list until a stop commits
 * them to Memory.
 */
#include "eeprom_24c02.h"

#include <cstdio>

namespace {

std::string Hex(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

void Eeprom24C02::Observe(bool scl, bool sda) {
    if (scl && scl_ && sda != sda_) {
        if (sda) {
            OnStop();
        } else {
            OnStart();
        }
    } else if (scl && !scl_) {
        OnClockRise(sda);
    } else if (!scl && scl_) {
        OnClockFall();
    }
    // Stored last, because the tests above compare the new levels with the previous ones.
    scl_ = scl;
    sda_ = sda;
}

void Eeprom24C02::OnStart() {
    Transcript.push_back("S");
    pendingWrites_.clear(); // a write cycle begins only at a stop
    phase_ = Phase::Address;
    bit_ = 0;
    shift_ = 0;
    holdsSdaLow_ = false;
}

void Eeprom24C02::OnStop() {
    Transcript.push_back("P");
    for (auto [cell, value] : pendingWrites_) {
        Memory[cell] = value;
    }
    pendingWrites_.clear();
    phase_ = Phase::Idle;
    holdsSdaLow_ = false;
}

// bit_ counts the clock pulses of the current byte: eight data bits, then the acknowledge.
void Eeprom24C02::OnClockRise(bool sda) {
    if (phase_ == Phase::Idle) {
        return;
    }
    ++bit_;
    if (phase_ == Phase::ReadData) {
        if (bit_ == 9) {
            masterAcked_ = !sda;
            Transcript.push_back("r" + Hex(outgoing_) + (masterAcked_ ? "+" : "-"));
        }
    } else if (bit_ <= 8) {
        shift_ = static_cast<uint8_t>((shift_ << 1) | (sda ? 1 : 0));
    }
}

void Eeprom24C02::OnClockFall() {
    // The clock fall that completes a start has no bit before it, so it must not be taken for the
    // end of a pulse.
    if (phase_ == Phase::Idle || bit_ == 0) {
        return;
    }
    if (phase_ == Phase::ReadData) {
        // After the first pulse bit_ is 1, so DriveBit puts out bit 6; bit 7 was already driven by
        // LoadNextByte.
        if (bit_ < 8) {
            DriveBit();
        } else if (bit_ == 8) {
            holdsSdaLow_ = false; // the master's acknowledge bit
        } else if (masterAcked_) {
            LoadNextByte();
        } else {
            holdsSdaLow_ = false;
            phase_ = Phase::Idle;
        }
        return;
    }
    if (bit_ == 8) {
        ByteReceived();
    } else if (bit_ == 9) {
        holdsSdaLow_ = false;
        // The phase chosen at the eighth fall takes effect only here, once the acknowledge clock
        // is over.
        phase_ = next_;
        bit_ = 0;
        shift_ = 0;
        if (phase_ == Phase::ReadData) {
            LoadNextByte();
        }
    }
}

void Eeprom24C02::ByteReceived() {
    bool acknowledge = true;
    switch (phase_) {
    case Phase::Address:
        // Bit 0 is the direction: 0xA1 masks to 0xA0 and so matches that address, then selects
        // reading from the current pointer_.
        acknowledge = (shift_ & 0xFE) == address_;
        next_ = (shift_ & 1) ? Phase::ReadData : Phase::WordAddress;
        break;
    case Phase::WordAddress:
        pointer_ = shift_;
        next_ = Phase::WriteData;
        break;
    case Phase::WriteData:
        // A byte stored for 0x17 is followed by one for 0x10.
        pendingWrites_.emplace_back(pointer_, shift_);
        // Writes wrap within the 8-byte page.
        pointer_ = static_cast<uint8_t>((pointer_ & 0xF8) | ((pointer_ + 1) & 0x07));
        next_ = Phase::WriteData;
        break;
    default:
        break;
    }
    Transcript.push_back(Hex(shift_) + (acknowledge ? "+" : "-"));
    holdsSdaLow_ = acknowledge;
    if (!acknowledge) {
        phase_ = Phase::Idle;
    }
}

void Eeprom24C02::LoadNextByte() {
    outgoing_ = Memory[pointer_++];
    bit_ = 0;
    DriveBit();
}
