/* printf through the serial port, set up as real firmware would: 9600 baud from timer 1. */
#include <8051.h>
#include <stdio.h>

int putchar(int c) {
    SBUF = c;
    while (!TI)
        ;
    TI = 0;
    return c;
}

void main(void) {
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    printf("sum=%d hex=%x %s\n", 1234, 0xBEEF, "ok");
    while (1)
        ;
}
