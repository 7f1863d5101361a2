// The frame-rate report of turntable's animation.
#ifndef TURNTABLE_FRAME_RATE_H
#define TURNTABLE_FRAME_RATE_H

#include <stddef.h>

// Writes "framerate: F.FF fps\n" for `frames` drawn in `elapsedMs`
// milliseconds into text (cut to size bytes). Integer arithmetic, truncating
// to hundredths; an elapsed time below 1 ms counts as 1 ms.
void formatFrameRate(char *text, size_t size, int frames, int elapsedMs);

#endif
