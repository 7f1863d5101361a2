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
#include <string>
#include <vector>

#include "bench_children.h"
#include "child_timing.h"

// Median, lowest and highest of the pair ratios, as one line.
static void printSpread(const char *label, const std::vector<double> &ratios)
{
    printf("%s: pair ratios min %.3f, max %.3f over %zu pairs\n", label,
           *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
           ratios.size());
}

static bool measureStartup(const std::string &child, int runs)
{
    ChildTimes warm;
    timeChild(child, ChildBackend::Headless, &warm);
    timeChild(child, ChildBackend::Inherited, &warm);
    std::vector<double> ms[2], ratios;
    const ChildBackend backends[2] = {ChildBackend::Headless, ChildBackend::Inherited};
    for (int i = 0; i < runs; ++i) {
        ChildTimes t[2];
        int first = i % 2;
        if (!timeChild(child, backends[first], &t[first]) || !timeChild(child, backends[1 - first], &t[1 - first])) {
            fprintf(stderr, "bench_headless: the start-up child failed to draw its first frame or to exit cleanly\n");
            return false;
        }
        for (int k = 0; k < 2; ++k)
            ms[k].push_back(t[k].firstFrame / 1000.0);
        ratios.push_back(double(t[0].firstFrame) / double(t[1].firstFrame));
    }
    double ratio = median(ratios);
    printf("headless: %d runs each; median time to first frame: headless %.2f ms, x11 %.2f ms\n", runs,
           median(ms[0]), median(ms[1]));
    printSpread("headless: start-up", ratios);
    printf("headless: start-up to first frame, headless/x11 = %.3f\n", ratio);
    printf("headless: start-up goal: <= 0.85 %s\n", ratio <= 0.85 ? "met" : "missed");
    fflush(stdout);
    return true;
}

// Seconds `quill run [--headless] ifsrecur` took; negative when it failed.
static double timeQuillRun(bool headless)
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
        return -1.0;
    return (nowMicros() - start) / 1e6;
}

static bool measureQuillRun(int runs)
{
    std::vector<double> seconds[2], ratios;
    for (int i = 0; i < runs; ++i) {
        double t[2];
        int first = i % 2;
        t[first] = timeQuillRun(first == 0);
        t[1 - first] = timeQuillRun(first != 0);
        if (t[0] < 0 || t[1] < 0) {
            fprintf(stderr, "bench_headless: %s run ifsrecur failed\n", QW_QUILL_SCRIPT);
            return false;
        }
        for (int k = 0; k < 2; ++k)
            seconds[k].push_back(t[k]);
        ratios.push_back(t[0] / t[1]);
    }
    double ratio = median(ratios);
    printf("headless: %d runs each; median seconds: ./quill run --headless %.2f, ./quill run %.2f\n", runs,
           median(seconds[0]), median(seconds[1]));
    printSpread("headless: quill run", ratios);
    printf("headless: ./quill run --headless / ./quill run seconds = %.3f\n", ratio);
    printf("headless: quill run goal: <= 0.25 %s\n", ratio <= 0.25 ? "met" : "missed");
    fflush(stdout);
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
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "bench_headless: cannot find its own executable\n");
        return 1;
    }
    self[n] = '\0';
    const std::string child = std::string(self, strrchr(self, '/') - self) + "/startup_toolkit_child";
    if (!measureStartup(child, runs))
        return 1;
    return measureQuillRun(quillRuns) ? 0 : 1;
}
