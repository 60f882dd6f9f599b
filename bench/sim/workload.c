/* A compute-bound workload for the simulator benchmark: CRC-16 over a buffer that a
   linear congruential generator refills, then an insertion sort of it, many times. */
#include <stdint.h>

#define ROUNDS 150
#define SIZE 64

__xdata uint8_t buffer[SIZE];
__xdata uint16_t result;

static uint16_t crc16(uint16_t crc, uint8_t byte) {
    uint8_t bit;
    crc ^= (uint16_t)byte << 8;
    for (bit = 0; bit < 8; bit++)
        crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    return crc;
}

void main(void) {
    uint16_t seed = 1, crc = 0xFFFF;
    uint8_t round, i, j, key;
    for (round = 0; round < ROUNDS; round++) {
        for (i = 0; i < SIZE; i++) {
            seed = seed * 25173 + 13849;
            buffer[i] = seed >> 8;
        }
        for (i = 1; i < SIZE; i++) {
            key = buffer[i];
            for (j = i; j > 0 && buffer[j - 1] > key; j--)
                buffer[j] = buffer[j - 1];
            buffer[j] = key;
        }
        for (i = 0; i < SIZE; i++)
            crc = crc16(crc, buffer[i]);
    }
    result = crc;
    while (1)
        ;
}
