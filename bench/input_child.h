// The two children of bench_input: each shows one window and reports on
// INPUT_REPORT_FD what reached it.
//   latency:    "t MICROSECONDS\n" when a key press arrives
//   throughput: presses and releases of a-z in turn are counted and checked
//               for order; the press of Escape ends the run with
//               "n EVENTS bad OUT_OF_ORDER first MICROSECONDS last MICROSECONDS\n"
#ifndef QW_BENCH_INPUT_CHILD_H
#define QW_BENCH_INPUT_CHILD_H

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define INPUT_REPORT_FD 3
#define INPUT_WIDTH 300
#define INPUT_HEIGHT 200

static inline long long inputNowMicros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static inline void inputReport(const char *text)
{
    size_t n = strlen(text);
    if (write(INPUT_REPORT_FD, text, n) != (ssize_t)n)
        _exit(1);
}

// What both children do with each key event: letter is 'a'..'z', or 27.
struct InputTally {
    bool throughput;
    long long events, bad, first, last;
    int expectPress, expectRelease;  // the next letters due, as offsets from 'a'
};

static inline void inputKey(InputTally *t, int letter, bool press)
{
    long long now = inputNowMicros();
    char text[128];
    if (!t->throughput) {
        if (press) {
            snprintf(text, sizeof text, "t %lld\n", now);
            inputReport(text);
        }
        return;
    }
    if (letter == 27) {
        if (press) {
            snprintf(text, sizeof text, "n %lld bad %lld first %lld last %lld\n", t->events, t->bad, t->first,
                     t->last);
            inputReport(text);
        }
        return;
    }
    if (t->events++ == 0)
        t->first = now;
    t->last = now;
    int *expect = press ? &t->expectPress : &t->expectRelease;
    if (letter - 'a' != *expect)
        t->bad++;
    *expect = (letter - 'a' + 1) % 26;
}

#endif
