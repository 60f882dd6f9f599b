/* Compiled with --stack-auto: reentrant functions keep their locals on the stack. */
int scale(int value, unsigned char factor) {
    int result = value * factor;
    return result - 1;
}

long sum_to(unsigned char n) {
    long total = 0;
    while (n)
        total += n--;
    return total; /* mark: sum_to result */
}
