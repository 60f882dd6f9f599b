/* A counter driven by a function, and a greeting in external data. */
#include <8051.h>

__xdata unsigned char greeting[6] = "hello";
volatile unsigned char counter;
volatile unsigned char calls;

void tick(void) {
    counter++;
    calls++;
}

/* Reached once, after the fifth tick. */
void milestone(void) { P1 = 0xFF; }

void main(void) {
    counter = 0;
    calls = 0;
    while (1) {
        tick();
        P1 = counter;
        if (counter == 5)
            milestone();
    }
}
