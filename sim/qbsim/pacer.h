#pragma once

#include <chrono>

namespace qbsim {

// Times bytes on a line of a given baud rate, 10 bits a byte: a byte has crossed the
// wire one byte time after it was ready or after the byte before it had crossed,
// whichever is later. Unpaced (baud 0), bytes still keep their order.
class Pacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(unsigned baud);

    Clock::time_point schedule(Clock::time_point ready);
    Clock::duration byteTime() const { return byteTime_; }

  private:
    Clock::duration byteTime_;
    Clock::time_point lastDone_{};
};

} // namespace qbsim
