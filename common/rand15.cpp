#include "rand15.h"

#include <stdint.h>

// The state starts at 1, as the standard rand() does without a seed.
static uint32_t rand15_state = 1;

int rand15(void)
{
    rand15_state = rand15_state * 22695477u + 1u;
    return (int)((rand15_state >> 16) & 0x7FFF);
}

void srand15(unsigned int seed)
{
    rand15_state = (uint32_t)seed;
    rand15();
}
