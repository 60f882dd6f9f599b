/* Globals in every space, a struct, an array and a pointer; functions whose locals sit in
   registers, in data and in an overlaid segment. The tests find lines by their marks. */
#include <8051.h>

struct point {
    int x;
    signed char y;
    unsigned long tag;
};

__data unsigned char counter = 3;
__idata int level = -2;
__xdata struct point origin = {1, -2, 0x12345678};
__code const unsigned char table[8] = {0, 1, 2, 3, 4, 5, 6, 7};
__xdata unsigned char *cursor;
__bit ready;
float ratio;
static unsigned int hidden = 0x1234;

int scale(int value, unsigned char factor) __reentrant;
long sum_to(unsigned char n) __reentrant;
void board_tick(void);

/* A leaf function: SDCC overlays its locals and describes none of them. */
unsigned char twice(unsigned char v, unsigned char w) {
    unsigned char parts[3];
    parts[0] = v;
    parts[1] = w;
    parts[2] = v + w;
    return parts[(v & 1) + 1] + parts[0];
}

/* Not a leaf: its second parameter and its address-taken local live in data. */
unsigned char mix(unsigned char a, unsigned char b) {
    unsigned char kept = a ^ b;
    unsigned char *where = &kept;
    *where += twice(a, b); /* mark: mix body */
    return kept;
}

static int walk(unsigned char steps) {
    int total = 0;
    unsigned char i;
    for (i = 0; i < steps; i++)
        total += table[i & 7];
    return total;
}

void main(void) {
    unsigned char round = 0;
    cursor = (__xdata unsigned char *)&origin;
    ready = 1;
    while (1) {
        level = scale(walk(4), counter);

        /* mark: no code */
        hidden += (unsigned int)sum_to(5); /* mark: after no code */
        origin.y = mix(round, counter);
        origin.x = level;
        board_tick();
        round++;
    }
}
