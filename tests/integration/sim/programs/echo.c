/* Sends back every byte it receives, polling RI and TI, until it receives 04h. */
#include <8051.h>

void main(void) {
    unsigned char c;
    SCON = 0x50; /* mode 1, receiver on */
    TMOD = 0x20;
    TH1 = 0xFD; /* 9600 baud from 11.0592 MHz */
    TR1 = 1;
    while (1) {
        while (!RI)
            ;
        c = SBUF;
        RI = 0;
        if (c == 0x04)
            break;
        SBUF = c;
        while (!TI)
            ;
        TI = 0;
    }
    while (1)
        ;
}
