// The headless backend against X11.
//
// startup: time from just before the fork to the first frame of bench_startup's
//          toolkit child (single-buffered 500x250 window, one clear, glFinish)
//          on the headless backend against the same child on X11 (this
//          process's DISPLAY, a server already running). The two alternate
//          (H X X H ...), RUNS each; the figure is the median of the
//          per-pair ratios headless/x11.
// run:     wall time of `./quill run --headless ifsrecur` against
//          `./quill run ifsrecur` with no DISPLAY, which starts its private
//          Xvfb + openbox; both wait one second after the first frame for
//          their picture. Pairs alternate as above; the median pair ratio.
//
// Usage: bench_headless [RUNS [QUILL_RUNS]]  (defaults 40 and 5). Needs DISPLAY.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_children.h"
#include "child_timing.h"

// The figure lines: medians, the spread of the pair ratios, the median ratio
// and its goal (at most MOST).
static void report(const char *label, const char *unit, const char *sides[2], const Pairs &p, const char *figure,
                   double most)
{
    const double ratio = median(p.ratios);
    printf("headless: %zu runs each; median %s: %s %.2f, %s %.2f\n", p.ratios.size(), unit, sides[0],
           median(p.values[0]), sides[1], median(p.values[1]));
    printf("headless: %s pair ratios min %.3f, max %.3f\n", label, *std::min_element(p.ratios.begin(), p.ratios.end()),
           *std::max_element(p.ratios.begin(), p.ratios.end()));
    printf("headless: %s = %.3f\n", figure, ratio);
    printf("headless: %s goal: <= %.2f %s\n", label, most, ratio <= most ? "met" : "missed");
    fflush(stdout);
}

static bool measureStartup(const std::string &child, int runs)
{
    ChildTimes warm;
    timeChild(child, ChildBackend::Headless, &warm);
    timeChild(child, ChildBackend::Inherited, &warm);
    Pairs p;
    const bool ok = runPairs(runs, [&](int side, double *ms) {
        ChildTimes t;
        if (!timeChild(child, side == 0 ? ChildBackend::Headless : ChildBackend::Inherited, &t))
            return false;
        *ms = t.firstFrame / 1000.0;
        return true;
    }, &p);
    if (!ok) {
        fprintf(stderr, "bench_headless: the start-up child failed to draw its first frame or to exit cleanly\n");
        return false;
    }
    const char *sides[2] = {"headless", "x11"};
    report("start-up", "ms to first frame", sides, p, "start-up to first frame, headless/x11", 0.85);
    return true;
}

// Seconds `quill run [--headless] ifsrecur` took; false when it failed.
static bool timeQuillRun(bool headless, double *seconds)
{
    long long start = nowMicros();
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (headless)
            execl(QW_QUILL_SCRIPT, QW_QUILL_SCRIPT, "run", "--headless", "ifsrecur", (char *)NULL);
        else
            execl(QW_QUILL_SCRIPT, QW_QUILL_SCRIPT, "run", "ifsrecur", (char *)NULL);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *seconds = (nowMicros() - start) / 1e6;
    return true;
}

static bool measureQuillRun(int runs)
{
    Pairs p;
    if (!runPairs(runs, [](int side, double *seconds) { return timeQuillRun(side == 0, seconds); }, &p)) {
        fprintf(stderr, "bench_headless: %s run ifsrecur failed\n", QW_QUILL_SCRIPT);
        return false;
    }
    const char *sides[2] = {"./quill run --headless", "./quill run"};
    report("quill run", "seconds", sides, p, "./quill run --headless / ./quill run seconds", 0.25);
    return true;
}

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 40;
    int quillRuns = argc > 2 ? atoi(argv[2]) : 5;
    if (runs < 1 || runs > 10000 || quillRuns < 1 || quillRuns > 100) {
        fprintf(stderr, "usage: bench_headless [RUNS [QUILL_RUNS]]\n");
        return 2;
    }
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_headless: needs DISPLAY for the X11 side\n");
        return 2;
    }
    const std::string dir = ownDirectory();
    if (dir.empty()) {
        fprintf(stderr, "bench_headless: cannot find its own executable\n");
        return 1;
    }
    const std::string child = dir + "/startup_toolkit_child";
    if (!measureStartup(child, runs))
        return 1;
    return measureQuillRun(quillRuns) ? 0 : 1;
}
