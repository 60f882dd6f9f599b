/* A greeting on the serial port at 9600 baud from an 11.0592 MHz crystal (timer 1 in
   auto-reload), each byte sent as soon as the one before is out. */
#include <8051.h>

static const char text[] = "Hello from the QB73K302\r\n";

void main(void) {
    const char *c;
    SCON = 0x50; /* mode 1, receiver on */
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    for (c = text; *c; c++) {
        SBUF = *c;
        while (!TI)
            ;
        TI = 0;
    }
    while (1)
        ;
}
