// The two children of bench_startup report the moment their first frame is
// finished: CLOCK_MONOTONIC microseconds, as text, on this descriptor.
#ifndef QW_BENCH_STARTUP_CHILD_H
#define QW_BENCH_STARTUP_CHILD_H

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define STARTUP_REPORT_FD 3
#define STARTUP_WIDTH 500
#define STARTUP_HEIGHT 250

static inline void reportFirstFrame(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char text[32];
    int n = snprintf(text, sizeof text, "%lld\n", (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000);
    if (write(STARTUP_REPORT_FD, text, (size_t)n) != n)
        _exit(1);
}

#endif
