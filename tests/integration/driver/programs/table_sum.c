/* Sums a table that lies past the first flash page and reports the sum, so that a wrong byte
   anywhere in the program shows in its output. */
#include <8051.h>
#include <stdio.h>

static const unsigned char __code table[600] = {
#define ROW16(n)                                                                                   \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12,      \
        n + 13, n + 14, n + 15
    ROW16(1),   ROW16(17),  ROW16(33),  ROW16(49),  ROW16(65),  ROW16(81),  ROW16(97),  ROW16(113),
    ROW16(129), ROW16(145), ROW16(161), ROW16(177), ROW16(193), ROW16(209), ROW16(201), ROW16(3),
    ROW16(7),   ROW16(11),  ROW16(13),  ROW16(19),  ROW16(23),  ROW16(29),  ROW16(31),  ROW16(37),
    ROW16(41),  ROW16(43),  ROW16(47),  ROW16(53),  ROW16(59),  ROW16(61),  ROW16(67),  ROW16(71),
    ROW16(73),  ROW16(79),  ROW16(83),  ROW16(89),  ROW16(97),  5,          4,          3,
    2,          1,          0,          9,          8};

int putchar(int c) {
    SBUF = c;
    while (!TI)
        ;
    TI = 0;
    return c;
}

void main(void) {
    unsigned long sum = 0;
    unsigned int i;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    for (i = 0; i < sizeof table; ++i)
        sum = sum * 31 + table[i];
    printf("table sum=%08lx\n", sum);
    while (1)
        ;
}
