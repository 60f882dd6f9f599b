/* A target program for qbhost's run tests: main calls tick for ever; tick counts. */
#include <8051.h>

__data __at(0x40) volatile unsigned char counter;

void tick(void) { counter++; }

void main(void) {
    while (1)
        tick();
}
