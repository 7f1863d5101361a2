// Start-up benchmark: time from exec until the first frame is finished, and
// until the process is gone.
//
// startup: a toolkit program (single-buffered 500x250 window, one clear and
//          flush, glFinish, then exit(0)) against the same done by hand with
//          Xlib + GLX, which waits for its window's first Expose before
//          drawing and returns from main. Each child reports the moment
//          glFinish returned on a pipe; both times run from just before the
//          fork, the whole-process one to the parent's waitpid. The two
//          alternate (T R R T T R ...), RUNS each, one at a time; each figure
//          is the median of the per-pair ratios toolkit/raw, which shrugs off
//          runs disturbed by other work on the machine.
//
// Usage: bench_startup [RUNS]  (default 40). Needs DISPLAY.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_children.h"
#include "child_timing.h"

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 40;
    if (runs < 1 || runs > 10000) {
        fprintf(stderr, "usage: bench_startup [RUNS]\n");
        return 2;
    }
    const std::string dir = ownDirectory();
    if (dir.empty()) {
        fprintf(stderr, "bench_startup: cannot find its own executable\n");
        return 1;
    }
    const std::string paths[2] = {dir + "/startup_toolkit_child", dir + "/startup_raw_child"};

    // One of each first, unmeasured: the libraries come into the page cache.
    ChildTimes warm;
    timeChild(paths[0], ChildBackend::Inherited, &warm);
    timeChild(paths[1], ChildBackend::Inherited, &warm);
    std::vector<double> frames[2], wholes[2], tails[2], frameRatios, wholeRatios;
    for (int i = 0; i < runs; ++i) {
        ChildTimes t[2];
        int first = i % 2;  // T R, R T, T R, ...
        if (!timeChild(paths[first], ChildBackend::Inherited, &t[first]) ||
            !timeChild(paths[1 - first], ChildBackend::Inherited, &t[1 - first])) {
            fprintf(stderr, "bench_startup: a child failed to draw its first frame or to exit cleanly\n");
            return 1;
        }
        for (int k = 0; k < 2; ++k) {
            frames[k].push_back(t[k].firstFrame / 1000.0);
            wholes[k].push_back(t[k].whole / 1000.0);
            tails[k].push_back((t[k].whole - t[k].firstFrame) / 1000.0);
        }
        frameRatios.push_back(double(t[0].firstFrame) / double(t[1].firstFrame));
        wholeRatios.push_back(double(t[0].whole) / double(t[1].whole));
    }
    double frameRatio = median(frameRatios);
    double wholeRatio = median(wholeRatios);
    printf("startup: %d runs each; median time to first frame: toolkit %.2f ms, raw %.2f ms\n", runs,
           median(frames[0]), median(frames[1]));
    printf("startup: toolkit/raw time to first frame = %.3f\n", frameRatio);
    printf("startup goal: <= 1.05 %s\n", frameRatio <= 1.05 ? "met" : "missed");
    printf("startup: median whole process: toolkit %.2f ms, raw %.2f ms\n", median(wholes[0]), median(wholes[1]));
    printf("startup: median from first frame to exit: toolkit %.2f ms, raw %.2f ms\n", median(tails[0]),
           median(tails[1]));
    printf("startup: whole process toolkit/raw = %.3f\n", wholeRatio);
    printf("startup: whole process goal: <= 1.05 %s\n", wholeRatio <= 1.05 ? "met" : "missed");
    return 0;
}
