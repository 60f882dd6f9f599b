/* A workload heavy in MOVX, MUL and DIV and bit instructions: a table in external RAM
   filled by multiplying, split into decimal digits by dividing, and a bit-serial parity
   of each entry kept in bit variables and a port pin. */
#include <8051.h>
#include <stdint.h>

#define ROUNDS 240
#define SIZE 200

__xdata uint8_t table[SIZE];
__xdata uint8_t digits[SIZE];
__xdata uint16_t result;
__sbit __at(0xF0) B_0;
__bit parity;
__bit odd;

void main(void) {
    uint16_t sum = 0;
    uint8_t round, i, value, bit;
    for (round = 0; round < ROUNDS; round++) {
        for (i = 0; i < SIZE; i++)
            table[i] = (uint8_t)(i * 7u) * (uint8_t)(round | 1);
        for (i = 0; i < SIZE; i++) {
            value = table[i];
            digits[i] = value / (uint8_t)10 + value % (uint8_t)10;
            sum += (uint8_t)(value * digits[i]);
        }
        for (i = 0; i < SIZE; i++) {
            B = digits[i];
            parity = 0;
            for (bit = 0; bit < 8; bit++) {
                odd = B_0;
                if (odd)
                    parity = !parity;
                P1_0 = parity;
                B = B >> 1;
            }
            if (P1_0)
                sum++;
        }
    }
    result = sum;
    while (1)
        ;
}
