/* Sends one byte in mode 0, the shift register. */
#include <8051.h>

void main(void) {
    SCON = 0x00;
    SBUF = 'z';
    while (!TI)
        ;
    TI = 0;
    while (1)
        ;
}
