/* The demo firmware: a greeting in external data, a counter, and a few functions. */
#include <8051.h>

__xdata char greeting[16];
volatile __data unsigned char counter;
volatile __data unsigned char total;

static const char text[] = "Hello, QB73K302";

void copy_greeting(void) {
    unsigned char i;
    for (i = 0; i < sizeof text; i++)
        greeting[i] = text[i];
}

unsigned char add(unsigned char a, unsigned char b) { return a + b; }

void tick(void) {
    counter++;
    total = add(total, counter);
    P1 = counter;
}

void main(void) {
    copy_greeting();
    counter = 0;
    total = 0;
    while (1)
        tick();
}
