/* An interrupt handler with a register bank of its own, and statics in idata and code. */
#include <8051.h>

static __idata unsigned char ticks;
static __code const char name[3] = "qb";

void timer0_isr(void) __interrupt(1) __using(1) {
    ticks++;
    TF0 = 0;
}

void board_tick(void) { P1 = name[ticks & 1]; }
