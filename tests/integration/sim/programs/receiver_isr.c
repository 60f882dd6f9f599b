/* The serial interrupt fills a ring buffer and clears TI; the main loop sends each
   received letter back in upper case, until it receives 04h. 19200 baud from 11.0592 MHz
   (SMOD set). */
#include <8051.h>

volatile __data unsigned char ring[16];
volatile __data unsigned char head;
volatile __data unsigned char tail;
volatile __data unsigned char sending;

void serial_isr(void) __interrupt(4) {
    if (RI) {
        RI = 0;
        ring[head & 15] = SBUF;
        head++;
    }
    if (TI) {
        TI = 0;
        sending = 0;
    }
}

void main(void) {
    unsigned char c;
    head = tail = sending = 0;
    SCON = 0x50;
    PCON |= 0x80;
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    ES = 1;
    EA = 1;
    while (1) {
        if (head == tail)
            continue;
        c = ring[tail & 15];
        tail++;
        if (c == 0x04)
            break;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        while (sending)
            ;
        sending = 1;
        SBUF = c;
    }
    while (sending)
        ;
    EA = 0;
    while (1)
        ;
}
