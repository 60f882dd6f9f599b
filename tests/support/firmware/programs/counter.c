/* A counter driven by a function, and a greeting in external data. */
#include <8051.h>

__xdata unsigned char greeting[6] = "hello";
volatile unsigned char counter;
volatile unsigned char calls;

void tick(void) {
    counter++;
    calls++;
}

void main(void) {
    counter = 0;
    calls = 0;
    while (1) {
        tick();
        P1 = counter;
    }
}
