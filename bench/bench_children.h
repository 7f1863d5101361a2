// What the benchmarks share: measured sides run as child processes of the
// benchmark (the same executable started in another mode), told when to take
// their turn on a control descriptor and answering each turn with one line
// on their standard output; and a private virtual display when there is none.
#pragma once

#include <stdio.h>
#include <sys/types.h>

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
