/* Counts timer 0 interrupts, 1000 machine cycles apart, up to 50. */
#include <8051.h>
#include <stdint.h>

volatile __data __at(0x40) uint8_t ticks;

void timer0_isr(void) __interrupt(1) {
    TH0 = 0xFC;
    TL0 = 0x18;
    ticks++;
}

void main(void) {
    ticks = 0;
    TMOD = 0x01;
    TH0 = 0xFC;
    TL0 = 0x18;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (ticks < 50)
        ;
    TR0 = 0;
    EA = 0;
    while (1)
        ;
}
