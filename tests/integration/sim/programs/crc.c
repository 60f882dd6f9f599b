/* CRC-16/CCITT-FALSE and CRC-32 of "123456789": 29B1h and CBF43926h. */
#include <stdint.h>

static const __code char message[] = "123456789";
__xdata __at(0x0200) uint16_t crc16_result;
__xdata __at(0x0204) uint32_t crc32_result;

void main(void) {
    uint16_t crc16 = 0xFFFF;
    uint32_t crc32 = 0xFFFFFFFFUL;
    uint8_t i, bit;
    for (i = 0; message[i]; i++) {
        /* The 16-bit CRC takes each byte at the top, shifts left and tests bit 15; the 32-bit one
           is bit-reflected, so its byte enters at the bottom, shifts right and tests bit 0. */
        crc16 ^= (uint16_t)message[i] << 8;
        crc32 ^= (uint8_t)message[i];
        for (bit = 0; bit < 8; bit++) {
            crc16 = (crc16 & 0x8000) ? (crc16 << 1) ^ 0x1021 : crc16 << 1;
            crc32 = (crc32 & 1) ? (crc32 >> 1) ^ 0xEDB88320UL : crc32 >> 1;
        }
    }
    crc16_result = crc16;
    crc32_result = ~crc32;
    while (1)
        ;
}
