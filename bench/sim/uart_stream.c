/* Sends bytes back to back at 9600 baud from an 11.0592 MHz crystal. */
#include <8051.h>
#include <stdint.h>

void main(void) {
    uint8_t value = 0;
    TMOD = 0x20; /* timer 1 8-bit auto-reload */
    TH1 = 0xFD;  /* 9600 baud */
    TL1 = 0xFD;
    SCON = 0x50;
    TR1 = 1;
    TI = 1;
    while (1) {
        while (!TI)
            ;
        TI = 0;
        SBUF = value++;
    }
}
