// Timers 0 and 1, the external interrupt inputs and the two-level interrupt system; the
// machine cycles that drive the timers and the serial port.
// No device drives the port pins, so a pin reads what the program last wrote to its
// latch: a program can still clock a counter or raise an external interrupt itself.
#include "mcs51/core.h"

#include "mcs51/sfr.h"

#include <bit>

namespace mcs51 {

namespace {

uint8_t timerMode(uint8_t tmod, int timer) { return (tmod >> (4 * timer)) & 0x03; }

} // namespace

void Core::updateTimerActivity() {
    // Timer 1 keeps running without TR1 while timer 0 is in mode 3.
    timersActive_ = (sfrRaw(sfr::TCON) & (sfr::TCON_TR0 | sfr::TCON_TR1)) != 0 ||
                    timerMode(sfrRaw(sfr::TMOD), 0) == 3;
}

bool Core::timerGateOpen(int timer) const {
    const uint8_t control = sfrRaw(sfr::TMOD) >> (4 * timer);
    if (!(control & 0x08))
        return true;
    return (sfrRaw(sfr::P3) & (timer == 0 ? sfr::P3_INT0 : sfr::P3_INT1)) != 0;
}

bool Core::timerCounts(int timer, bool pulses) const {
    const uint8_t tmod = sfrRaw(sfr::TMOD);
    const uint8_t control = (tmod >> (4 * timer)) & 0x0F;
    if (((control & 0x04) != 0) != pulses)
        return false;
    const uint8_t tcon = sfrRaw(sfr::TCON);
    bool enabled;
    if (timer == 0) {
        enabled = (tcon & sfr::TCON_TR0) != 0;
    } else {
        if ((control & 0x03) == 3)
            return false; // timer 1 in mode 3 holds its count
        // With timer 0 in mode 3, TR1 belongs to TH0 and timer 1 runs on its own.
        enabled = timerMode(tmod, 0) == 3 || (tcon & sfr::TCON_TR1) != 0;
    }
    return enabled && timerGateOpen(timer);
}

void Core::advanceTimer(int timer) {
    uint8_t &low = sfrRef(timer == 0 ? sfr::TL0 : sfr::TL1);
    uint8_t &high = sfrRef(timer == 0 ? sfr::TH0 : sfr::TH1);
    bool overflow = false;
    switch (timerMode(sfrRaw(sfr::TMOD), timer)) {
    case 0: { // 13 bits: TH and the low five bits of TL
        const uint8_t prescaler = (low + 1) & 0x1F;
        low = static_cast<uint8_t>((low & 0xE0) | prescaler);
        overflow = prescaler == 0 && ++high == 0;
        break;
    }
    case 1:
        overflow = ++low == 0 && ++high == 0;
        break;
    case 2:
        if (++low == 0) {
            low = high;
            overflow = true;
        }
        break;
    default: // mode 3, timer 0 only: TL0 is an 8-bit counter of its own
        overflow = ++low == 0;
        break;
    }
    if (!overflow)
        return;
    if (timer == 1) // the baud rate clock of serial modes 1 and 3
        serial_.timer1Overflow(sfrRef(sfr::SCON), sfrRaw(sfr::PCON), cycles_);
    if (timer == 0)
        sfrRef(sfr::TCON) |= sfr::TCON_TF0;
    else if (timerMode(sfrRaw(sfr::TMOD), 0) != 3)
        sfrRef(sfr::TCON) |= sfr::TCON_TF1;
}

void Core::tickSerial(unsigned cycles) {
    serial_.passCycles(cycles, sfrRef(sfr::SCON), sfrRaw(sfr::PCON), cycles_);
}

void Core::tickTimers(unsigned cycles) {
    const bool timer0 = timerCounts(0, false);
    const bool timer1 = timerCounts(1, false);
    // In mode 3, TH0 is a plain 8-bit timer run by TR1 that raises TF1.
    const bool high0 =
        timerMode(sfrRaw(sfr::TMOD), 0) == 3 && (sfrRaw(sfr::TCON) & sfr::TCON_TR1) != 0;
    for (unsigned i = 0; i < cycles; ++i) {
        if (timer0)
            advanceTimer(0);
        if (timer1)
            advanceTimer(1);
        if (high0 && ++sfrRef(sfr::TH0) == 0)
            sfrRef(sfr::TCON) |= sfr::TCON_TF1;
    }
}

void Core::sensePort3(uint8_t previous, uint8_t now) {
    const uint8_t falling = previous & ~now;
    uint8_t &tcon = sfrRef(sfr::TCON);
    struct Input {
        uint8_t pin, edgeMode, flag;
    };
    for (const Input input : {Input{sfr::P3_INT0, sfr::TCON_IT0, sfr::TCON_IE0},
                              Input{sfr::P3_INT1, sfr::TCON_IT1, sfr::TCON_IE1}}) {
        if (tcon & input.edgeMode) {
            if (falling & input.pin)
                tcon |= input.flag;
        } else {
            // Level mode: the flag follows the pin.
            tcon = (now & input.pin) ? tcon & ~input.flag : tcon | input.flag;
        }
    }
    if ((falling & sfr::P3_T0) && timerCounts(0, true))
        advanceTimer(0);
    if ((falling & sfr::P3_T1) && timerCounts(1, true))
        advanceTimer(1);
}

void Core::serviceInterrupt() {
    const uint8_t ie = sfrRaw(sfr::IE);
    const uint8_t tcon = sfrRaw(sfr::TCON);
    // Sources in polling order: INT0, timer 0, INT1, timer 1, serial port.
    uint8_t pending = 0;
    if (tcon & sfr::TCON_IE0)
        pending |= 0x01;
    if (tcon & sfr::TCON_TF0)
        pending |= 0x02;
    if (tcon & sfr::TCON_IE1)
        pending |= 0x04;
    if (tcon & sfr::TCON_TF1)
        pending |= 0x08;
    if (sfrRaw(sfr::SCON) & (sfr::SCON_RI | sfr::SCON_TI))
        pending |= 0x10;
    pending &= ie & 0x1F;
    if (pending == 0)
        return;

    const uint8_t high = pending & sfrRaw(sfr::IP);
    const uint8_t low = pending & ~sfrRaw(sfr::IP);
    uint8_t chosen;
    uint8_t level;
    if (high != 0 && !(levelsInService_ & 0x02)) {
        chosen = high;
        level = 0x02;
    } else if (low != 0 && levelsInService_ == 0) {
        chosen = low;
        level = 0x01;
    } else {
        return;
    }
    const int source = std::countr_zero(chosen);

    push(static_cast<uint8_t>(pc_ & 0xFF));
    push(static_cast<uint8_t>(pc_ >> 8));
    pc_ = static_cast<uint16_t>(3 + 8 * source);
    levelsInService_ |= level;

    // Timer flags and edge-triggered external flags are cleared by the vectoring.
    uint8_t &flags = sfrRef(sfr::TCON);
    switch (source) {
    case 0:
        if (flags & sfr::TCON_IT0)
            flags &= ~sfr::TCON_IE0;
        break;
    case 1:
        flags &= ~sfr::TCON_TF0;
        break;
    case 2:
        if (flags & sfr::TCON_IT1)
            flags &= ~sfr::TCON_IE1;
        break;
    case 3:
        flags &= ~sfr::TCON_TF1;
        break;
    default:
        break; // RI and TI stay for the service routine to clear
    }

    idle_ = false;
    sfrRef(sfr::PCON) &= ~sfr::PCON_IDL;
    // The hardware-generated call takes two machine cycles.
    passCycles(2);
}

void Core::returnFromInterrupt() {
    if (levelsInService_ & 0x02)
        levelsInService_ &= ~0x02;
    else
        levelsInService_ = 0;
    interruptHold_ = true;
    quiet_ = false;
}

} // namespace mcs51
