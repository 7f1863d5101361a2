// A small linear congruential generator with a 15-bit output, so that the
// programs draw the same sequence on every platform whatever the C library's
// rand() does.
#ifndef QW_COMMON_RAND15_H
#define QW_COMMON_RAND15_H

#define RAND15_MAX 32767

// Next draw, in 0 to RAND15_MAX.
int rand15(void);

// Restarts the sequence from seed (one value is drawn and discarded).
void srand15(unsigned int seed);

#endif
