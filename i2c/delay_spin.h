#pragma once

#include <cstdint>

// Busy loop of n iterations: the bus timing is counted, not timed.
void Delay_Spin(uint16_t n);
