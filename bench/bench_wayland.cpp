// The toolkit as a native Wayland client against GLFW's Wayland build, both
// on a private headless sway started for the run (the test harness's).
//
// loop:    displays per second of the loop benchmark's drawing: bench_loop's
//          toolkit loop against wayland_glfw_child --loop, taking turns in
//          slices as bench_loop's sides do; the median slice-pair ratio.
// startup: time from just before the fork to the first frame: bench_startup's
//          toolkit child against wayland_glfw_child --startup, alternating
//          (T G G T ...), RUNS each; the median pair ratio.
// idle:    CPU time of 10 s of bench_loop's idle loop (one shown window,
//          nothing to do), measured by the child itself; GLFW's for scale.
//
// A side that fails (a toolkit without its Wayland backend, say) is named
// in place of its figure, and the benchmark goes on to the next one.
//
// Usage: bench_wayland [SECONDS_PER_SIDE [SLICES_PER_SIDE [RUNS]]]
//        (defaults 8, 32 and 40).
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bench_children.h"
#include "child_timing.h"
#include "sway.h"

static std::string dir;

static std::string childPath(const char *name) { return dir + "/" + name; }

static const char *sideName(int side) { return side == 0 ? "the toolkit side" : "the GLFW side"; }

static bool measureLoop(double seconds_per_side, int slices)
{
    char slice_arg[32];
    snprintf(slice_arg, sizeof slice_arg, "%g", seconds_per_side / slices);
    Child toolkit, glfw;
    if (!startProgramChild(&toolkit, childPath("bench_loop").c_str(), "--toolkit", slice_arg)) {
        printf("wayland: loop displays per second, toolkit/GLFW = failed: the toolkit side cannot be started\n");
        return false;
    }
    if (!startProgramChild(&glfw, childPath("wayland_glfw_child").c_str(), "--loop", slice_arg)) {
        finishChild(&toolkit);
        printf("wayland: loop displays per second, toolkit/GLFW = failed: the GLFW side cannot be started\n");
        return false;
    }
    PairResult r;
    const int failed = measureSlicePairs(&toolkit, &glfw, slices, &r);
    finishChild(&toolkit);
    finishChild(&glfw);
    if (failed >= 0) {
        printf("wayland: loop displays per second, toolkit/GLFW = failed: %s did not draw\n", sideName(failed));
        return false;
    }
    printf("wayland: loop toolkit %.1f displays per second, GLFW %.1f; slice pairs %d, ratio min %.3f, max %.3f\n",
           r.displays[0] / r.seconds[0], r.displays[1] / r.seconds[1], slices, r.min_ratio, r.max_ratio);
    printf("wayland: loop displays per second, toolkit/GLFW = %.3f\n", r.median_ratio);
    printf("wayland: loop goal: >= 1.0 %s\n", r.median_ratio >= 1.0 ? "met" : "missed");
    return true;
}

// One start-up of a side: ms to its first frame.
static bool startOnce(int side, double *ms)
{
    ChildTimes t;
    const bool ok = side == 0 ? timeChild(childPath("startup_toolkit_child"), ChildBackend::Inherited, &t)
                              : timeChild(childPath("wayland_glfw_child"), ChildBackend::Inherited, &t, "--startup");
    *ms = t.firstFrame / 1000.0;
    return ok;
}

static bool measureStartup(int runs)
{
    double warm;
    for (int side = 0; side < 2; ++side) {
        if (!startOnce(side, &warm)) {
            printf("wayland: start-up to first frame, toolkit/GLFW = failed: %s drew no first frame or did not "
                   "exit cleanly\n",
                   sideName(side));
            return false;
        }
    }
    Pairs p;
    if (!runPairs(runs, startOnce, &p)) {
        printf("wayland: start-up to first frame, toolkit/GLFW = failed: a side failed during the runs\n");
        return false;
    }
    const double ratio = median(p.ratios);
    printf("wayland: %d runs each; median ms to first frame: toolkit %.2f, GLFW %.2f\n", runs, median(p.values[0]),
           median(p.values[1]));
    printf("wayland: start-up to first frame, toolkit/GLFW = %.3f\n", ratio);
    printf("wayland: start-up goal: <= 1.0 %s\n", ratio <= 1.0 ? "met" : "missed");
    return true;
}

// The idle figure of one side; false when it gave none.
static bool idleOf(int side, double *cpu_ms)
{
    Child idle;
    const bool started = side == 0 ? startProgramChild(&idle, childPath("bench_loop").c_str(), "--idle", "")
                                   : startProgramChild(&idle, childPath("wayland_glfw_child").c_str(), "--idle", "");
    return started && readIdleReport(&idle, cpu_ms);
}

static bool measureIdle(void)
{
    double toolkit = 0, glfw = 0;
    const bool glfw_ok = idleOf(1, &glfw);
    if (!idleOf(0, &toolkit)) {
        printf("wayland: idle cpu ms per 10 s = failed: the toolkit side gave no figure\n");
        return false;
    }
    printf("wayland: idle cpu ms per 10 s = %.1f\n", toolkit);
    printf("wayland: idle goal: <= 1 %s\n", toolkit <= 1.0 ? "met" : "missed");
    if (glfw_ok)
        printf("wayland: idle cpu ms per 10 s of GLFW, for scale = %.1f\n", glfw);
    return true;
}

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 8.0;
    int slices = argc > 2 ? atoi(argv[2]) : 32;
    int runs = argc > 3 ? atoi(argv[3]) : 40;
    if (seconds <= 0.0 || slices < 1 || runs < 1 || runs > 10000) {
        fprintf(stderr, "usage: bench_wayland [SECONDS_PER_SIDE [SLICES_PER_SIDE [RUNS]]]\n");
        return 2;
    }
    // A side that dies must not take the benchmark with it through its pipe.
    signal(SIGPIPE, SIG_IGN);
    dir = ownDirectory();
    if (dir.empty()) {
        fprintf(stderr, "bench_wayland: cannot find its own executable\n");
        return 1;
    }
    std::unique_ptr<qw::test::Sway> sway;
    try {
        sway = std::make_unique<qw::test::Sway>();
    } catch (const std::exception &e) {
        fprintf(stderr, "bench_wayland: no compositor: %s\n", e.what());
        return 1;
    }
    // As on a Wayland desktop without Xwayland: each toolkit picks Wayland itself.
    setenv("WAYLAND_DISPLAY", sway->socketPath().c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("QUILLWIN_BACKEND");
    fflush(stdout);
    bool ok = measureLoop(seconds, slices);
    fflush(stdout);
    ok = measureStartup(runs) && ok;
    fflush(stdout);
    ok = measureIdle() && ok;
    return ok ? 0 : 1;
}
