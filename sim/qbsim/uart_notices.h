#pragma once

#include "mcs51/serial_port.h"

#include <cstdio>

namespace qbsim {

// Tells the user what the program's serial port lost, and once that the program uses
// mode 0, which has no line to a terminal.
class UartNotices {
  public:
    explicit UartNotices(std::FILE *out) : out_(out) {}

    void report(mcs51::SerialPort &port);

  private:
    std::FILE *out_;
    bool shiftRegisterSaid_ = false;
};

} // namespace qbsim
