#include "delay_spin.h"

void Delay_Spin(uint16_t n) {
    // A volatile counter keeps the compiler from removing the empty loop.
    volatile uint16_t i = 0;
    while (i < n) {
        i = static_cast<uint16_t>(i + 1);
    }
}
