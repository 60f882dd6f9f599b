/* Code that draws on most of the instruction set: SDCC's library routines for long and
   signed arithmetic, a switch compiled to a jump table, bit variables, and pointers into
   code and external data. */
#include <8051.h>

__xdata long results[4];
__code const unsigned char steps[4] = {3, 5, 7, 11};
__bit flag;

static long combine(long a, int b, unsigned char how) {
    switch (how) {
    case 0:
        return a * b;
    case 1:
        return a / b;
    case 2:
        return a % b;
    case 3:
        return a << (b & 7);
    case 4:
        return a >> (b & 7);
    default:
        return a ^ b;
    }
}

void main(void) {
    unsigned char i;
    __xdata long *out = results;
    for (i = 0; i < 4; i++) {
        flag = !flag;
        *out++ = combine(100000L + i, -steps[i], i + (flag ? 2 : 0));
    }
    P1 = (unsigned char)results[0];
    while (1)
        ;
}
