/* A station of address 42h on a 9-bit multidrop line (mode 3, 9600 baud from 11.0592
   MHz): with SM2 set only address bytes (ninth bit 1) come in; its own address clears SM2
   for the data bytes that follow, another station's address sets it again. Keeps the
   first six bytes it takes, then parks. */
#include <8051.h>

volatile __data __at(0x40) unsigned char taken[6];

void main(void) {
    unsigned char count = 0, c;
    SCON = 0xF0; /* mode 3, SM2, REN */
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    while (count < 6) {
        while (!RI)
            ;
        c = SBUF;
        if (RB8)
            SM2 = c != 0x42;
        RI = 0;
        taken[count++] = c;
    }
    while (1)
        ;
}
