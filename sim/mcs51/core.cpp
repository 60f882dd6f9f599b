/*
 * Sets the core's starting state and carries out the SFR writes that do more than store a byte.
 * The constructor fills the memories once, then calls reset(), which leaves them alone. Writes
 * that may wake a timer, the serial port, interrupts or a power mode clear quiet_, so that
 * runQuietly() leaves its loop after the instruction that made them.
 */
#include "mcs51/core.h"

#include "mcs51/sfr.h"

namespace mcs51 {

Core::Core() {
    code_.fill(0xFF);
    xram_.fill(0);
    iram_.fill(0);
    reset();
}

// cycles_ and instructions_ are not touched, so both counts run on across a reset.
void Core::reset() {
    sfr_.fill(0);
    sfrRef(sfr::P0) = 0xFF;
    sfrRef(sfr::P1) = 0xFF;
    sfrRef(sfr::P2) = 0xFF;
    sfrRef(sfr::P3) = 0xFF;
    sfrRef(sfr::SP) = 0x07;
    serial_.reset();
    pc_ = 0;
    timersActive_ = false;
    interruptHold_ = false;
    levelsInService_ = 0;
    idle_ = false;
    poweredDown_ = false;
    quiet_ = false;
}

void Core::writeSfrWithEffects(uint8_t address, uint8_t value) {
    switch (address) {
    case sfr::SBUF:
        serial_.send(value, sfrRaw(sfr::SCON));
        quiet_ = false;
        break;
    case sfr::IE:
    case sfr::IP:
        sfrRef(address) = value;
        interruptHold_ = true;
        quiet_ = false;
        break;
    case sfr::TCON:
        sfrRef(sfr::TCON) = value;
        // Old and new value are the same, so this shows sensePort3() the present pin levels under
        // the new TCON without a pin change.
        sensePort3(sfrRaw(sfr::P3), sfrRaw(sfr::P3));
        updateTimerActivity();
        quiet_ = false;
        break;
    case sfr::TMOD:
        sfrRef(sfr::TMOD) = value;
        updateTimerActivity();
        quiet_ = false;
        break;
    case sfr::P3: {
        const uint8_t previous = sfrRaw(sfr::P3);
        sfrRef(sfr::P3) = value;
        sensePort3(previous, value);
        break;
    }
    case sfr::PCON:
        sfrRef(sfr::PCON) = value;
        // Power-down wins when a write sets both mode bits.
        if (value & sfr::PCON_PD)
            poweredDown_ = true;
        else if (value & sfr::PCON_IDL)
            idle_ = true;
        quiet_ = false;
        break;
    }
}

} // namespace mcs51
