/* A target program for qbhost's source-level tests: calls three deep, a recursive function,
   a call through a function pointer, a wait that lasts while `held` is set, a timer
   interrupt, and variables of each kind the printer shows. */
#include <8051.h>

struct pair {
    int low;
    unsigned char high;
};

__data unsigned char hits;
__xdata struct pair last = {0, 0};
__idata int levels[3];
__xdata unsigned char step_size = 1;
volatile __data unsigned char ticks;
__data unsigned char deepest;
__sfr16 __at(0x8382) dptr_pair;

unsigned char leaf(unsigned char v) { return v + step_size; }

unsigned char middle(unsigned char v) {
    unsigned char kept = leaf(v);
    return kept;
}

unsigned char depth(unsigned char n) __reentrant {
    if (n == 0)
        return 0;
    return depth(n - 1) + 1;
}

unsigned char twice(unsigned char v) {
    unsigned char sum = v + v;
    return sum;
}

unsigned char (*through)(unsigned char) = twice;
__data unsigned char doubled;
volatile __data unsigned char held;

void wait_while_held(void) {
    while (held)
        ;
}

void outer(void) {
    hits = middle(hits);
    last.low = hits * 2;
    last.high = hits;
    levels[hits % 3] = -hits;
    deepest = depth(2);
    doubled = through(hits);
    wait_while_held();
}

void timer0(void) __interrupt(1) __using(1) {
    unsigned char i;
    for (i = 0; i < 2; i++)
        ticks++;
}

void main(void) {
    TMOD = 0x02;
    TH0 = 0x00;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (1)
        outer();
}
