// Times a child program from just before its fork to the first frame it
// reports on STARTUP_REPORT_FD (see startup_child.h), and to the end of its
// waitpid.
#pragma once

#include <string>

struct ChildTimes {
    long long firstFrame;  // microseconds from the fork to the first frame
    long long whole;       // microseconds from the fork to the end of waitpid
};

// Which backend the child's toolkit picks: the one its environment names
// (X11 on this process's DISPLAY), or headless with no display to reach.
enum class ChildBackend { Inherited, Headless };

// Runs one child (with ARG, when given) to its end; false when it failed.
bool timeChild(const std::string &path, ChildBackend backend, ChildTimes *times, const char *arg = nullptr);

// The folder of this executable, where the children are; empty when it
// cannot be found.
std::string ownDirectory(void);

// CLOCK_MONOTONIC microseconds.
long long nowMicros(void);
