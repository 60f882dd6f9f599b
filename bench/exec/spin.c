/* Runs forever, calling hit() on every turn of its loop. */
#include <8051.h>

volatile unsigned char turns;

void hit(void) { turns++; }

void main(void) {
    while (1) {
        hit();
        P1 = turns;
    }
}
