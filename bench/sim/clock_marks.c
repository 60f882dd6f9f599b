/* Marks every two seconds of its own clock on the serial port, counted by timer 0's
   interrupt, for a 12 MHz crystal: 8000 overflows of 250 machine cycles each. */
#include <8051.h>
#include <stdint.h>

#define OVERFLOWS_PER_MARK 8000u

volatile uint16_t overflows;

void timer0(void) __interrupt(1) { overflows++; }

void main(void) {
    uint8_t mark = '0';
    TMOD = 0x22; /* timer 0 and timer 1 both 8-bit auto-reload */
    TH0 = 256 - 250;
    TL0 = 256 - 250;
    TH1 = 0xF3; /* about 2400 baud from 12 MHz */
    TL1 = 0xF3;
    SCON = 0x50;
    TR0 = 1;
    TR1 = 1;
    ET0 = 1;
    EA = 1;
    while (1) {
        TI = 0;
        SBUF = mark++;
        while (1) {
            uint16_t seen;
            EA = 0;
            seen = overflows;
            EA = 1;
            if (seen >= OVERFLOWS_PER_MARK)
                break;
        }
        EA = 0;
        overflows -= OVERFLOWS_PER_MARK;
        EA = 1;
    }
}
