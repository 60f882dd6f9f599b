// Whether the emulator answered every exchange since a point in time: the operations give
// no failure of their own to most callers, and a value read from a silent probe is zero.
#pragma once

#include "driver/ice/ice.h"

#include <cstdint>

class AnswerWatch {
  public:
    AnswerWatch() : start_(ICE_UnansweredTotal()) {}
    bool AllAnswered() const { return ICE_UnansweredTotal() == start_; }
    uint32_t Unanswered() const { return ICE_UnansweredTotal() - start_; }

  private:
    uint32_t start_;
};
