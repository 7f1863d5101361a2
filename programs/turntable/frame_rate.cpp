#include "frame_rate.h"

#include <stdint.h>
#include <stdio.h>

void formatFrameRate(char *text, size_t size, int frames, int elapsedMs)
{
    // Stopped within the millisecond it started (or a clock that went back):
    // the shortest time the clock can tell, not a division by zero.
    int64_t elapsed = elapsedMs > 0 ? elapsedMs : 1;
    int64_t rate = (int64_t)frames * 100000 / elapsed;
    snprintf(text, size, "framerate: %lld.%02lld fps\n", (long long)(rate / 100), (long long)(rate % 100));
}
