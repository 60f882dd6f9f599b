/* The demo firmware: a greeting on the serial port and in external data, a counter, and a
   few functions. */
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

void send(char c) {
    SBUF = c;
    while (!TI)
        ;
    TI = 0;
}

/* 9600 baud from an 11.0592 MHz crystal: timer 1 in auto-reload. */
void say_greeting(void) {
    const char *c;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    for (c = text; *c; c++)
        send(*c);
    send('\r');
    send('\n');
}

unsigned char add(unsigned char a, unsigned char b) { return a + b; }

void tick(void) {
    counter++;
    total = add(total, counter);
    P1 = counter;
}

void main(void) {
    copy_greeting();
    say_greeting();
    counter = 0;
    total = 0;
    while (1)
        tick();
}
