// What the benchmarks share: measured sides run as child processes of the
// benchmark (the same executable started in another mode), told when to take
// their turn on a control descriptor and answering each turn with one line
// on their standard output; and a private virtual display when there is none.
#pragma once

#include <stdio.h>
#include <sys/types.h>

#include <functional>
#include <vector>

#include "bench_clock.h"

// A child reads its turns on this descriptor: one command byte each ('q'
// quits; the rest are the benchmark's own).
#define CONTROL_FD 3

struct Child {
    pid_t pid;
    int control;   // our end of its CONTROL_FD
    FILE *report;  // its standard output
};

// Remembers the executable children are started from; 0 when it cannot be found.
int findSelf(void);
// Starts this executable as `self MODE ARG`.
int startChild(Child *child, const char *mode, const char *arg);
// Starts the executable at PATH as `PATH MODE ARG`, a child like the above.
int startProgramChild(Child *child, const char *path, const char *mode, const char *arg);
// Gives the child one turn with `command` and reads its answer line into
// line (size bytes); returns 0 when the child does not answer.
int childTurn(Child *child, char command, char *line, int size);
// Tells the child to quit and waits for it; 1 when it ended with status 0.
int finishChild(Child *child);

// In a child: the next command byte from the parent, 'q' at end of input.
char nextCommand(void);

// Slices, in a child: on 'g' the child counts units (displays, loop turns)
// for slice_seconds, then answers "count seconds" and waits for the next.
extern double slice_seconds;
extern int in_slice;
// Blocks until the parent gives the next slice; 0 when told anything else.
int waitForSlice(void);
// Counts one unit; at the end of the slice reports it and leaves it.
void countInSlice(void);

// Without DISPLAY, starts a private Xvfb for the run (stopped at exit) and
// points DISPLAY at it; returns 0 when that fails.
int ensureDisplay(const char *program);

double median(std::vector<double> values);

// What two loop children gave in alternating slices: totals per side and the
// slice-pair ratios side a / side b.
struct PairResult {
    double displays[2], seconds[2];
    double min_ratio, max_ratio, median_ratio;
};

// Gives the two children (slice children as above) a warm-up turn each, then
// SLICES pairs of turns, alternating which goes first (A B, B A, ...).
// Returns -1 when all went well, else the side (0: a, 1: b) that did not
// answer.
int measureSlicePairs(Child *a, Child *b, int slices, PairResult *r);

// What paired runs gave: each side's values, and the per-pair ratios side
// 0 / side 1.
struct Pairs {
    std::vector<double> values[2], ratios;
};

// Runs measure(side, &value) for both sides RUNS times, alternating which
// goes first (0 1, 1 0, 0 1, ...); false as soon as one fails.
bool runPairs(int runs, const std::function<bool(int, double *)> &measure, Pairs *out);

// Idle children measure their own CPU time over IDLE_SECONDS from their
// first frame and report "cpu-seconds wall-seconds" once, on their own.
#define IDLE_SECONDS 10
// Reads that report and ends the child; 0 when it gave none.
int readIdleReport(Child *idle, double *cpu_ms_per_idle_seconds);
