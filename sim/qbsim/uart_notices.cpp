/*
 * Turns the serial port's losses into lines for the user: report() takes the lost bytes from the
 * port and prints each with its value in hex and the reason from lossText().
 */
#include "qbsim/uart_notices.h"

namespace qbsim {

namespace {

// CutOff leaves the switch for the last return, so the function answers a text whatever the value
// and no default case is needed.
const char *lossText(mcs51::SerialLoss reason) {
    switch (reason) {
    case mcs51::SerialLoss::ReceiverOff:
        return "received and lost: the receiver is off (REN clear)";
    case mcs51::SerialLoss::BufferFull:
        return "received and lost: RI was still set for the byte before";
    case mcs51::SerialLoss::AddressFilter:
        return "received and lost: SM2 is set and its ninth bit was 0";
    case mcs51::SerialLoss::CutOff:
        break;
    }
    return "never sent: the program wrote SBUF again before it was out";
}

} // namespace

void UartNotices::report(mcs51::SerialPort &port) {
    if (!shiftRegisterSaid_ && port.shiftRegisterUsed()) {
        std::fprintf(out_, "qbsim: uart: the program uses mode 0, a shift register with no line "
                           "to a terminal; its bytes pass through all the same\n");
        shiftRegisterSaid_ = true;
    }
    for (const mcs51::LostByte &lost : port.takeLost())
        std::fprintf(out_, "qbsim: uart: byte %02X %s\n", lost.value, lossText(lost.reason));
}

} // namespace qbsim
