/* Bubble sort of a table from code memory into external data. */
#include <stdint.h>

static const __code uint8_t input[16] = {42, 7, 255, 0,  19, 19, 128, 3,
                                         99, 1, 200, 64, 5,  77, 31,  150};
__xdata __at(0x0100) uint8_t sorted[16];

void main(void) {
    uint8_t i, j, t;
    for (i = 0; i < 16; i++)
        sorted[i] = input[i];
    /* After pass i the largest i + 1 values sit at the end, so the inner loop stops at 15 - i; j +
       1 never goes beyond index 15. */
    for (i = 0; i < 15; i++)
        for (j = 0; j < 15 - i; j++)
            if (sorted[j] > sorted[j + 1]) {
                t = sorted[j];
                sorted[j] = sorted[j + 1];
                sorted[j + 1] = t;
            }
    while (1)
        ;
}
