// Start-up benchmark: time from exec until the first frame is finished.
//
// startup: a toolkit program (single-buffered 500x250 window, one clear and
//          flush, glFinish) against the same done by hand with Xlib + GLX,
//          which waits for its window's first Expose before drawing. Each
//          child reports the moment glFinish returned on a pipe; the time
//          runs from just before the fork. The two alternate (T R R T T R
//          ...), RUNS each, one at a time; the figure is the median of the
//          per-pair ratios toolkit/raw, which shrugs off runs disturbed by
//          other work on the machine.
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

#include "startup_child.h"

static long long nowMicros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

// Runs one child to its first frame; microseconds from exec to the frame,
// or -1 when it failed.
static long long timeToFirstFrame(const std::string &path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    long long start = nowMicros();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (fds[1] != STARTUP_REPORT_FD) {
            dup2(fds[1], STARTUP_REPORT_FD);
            close(fds[1]);
        }
        execl(path.c_str(), path.c_str(), (char *)NULL);
        _exit(127);
    }
    close(fds[1]);
    char text[64] = "";
    size_t got = 0;
    for (ssize_t n; got < sizeof text - 1 && (n = read(fds[0], text + got, sizeof text - 1 - got)) > 0;)
        got += size_t(n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long done = got > 0 ? atoll(text) : 0;
    if (done <= start || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return done - start;
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 40;
    if (runs < 1 || runs > 10000) {
        fprintf(stderr, "usage: bench_startup [RUNS]\n");
        return 2;
    }
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "bench_startup: cannot find its own executable\n");
        return 1;
    }
    self[n] = '\0';
    std::string dir(self, strrchr(self, '/') - self);
    const std::string paths[2] = {dir + "/startup_toolkit_child", dir + "/startup_raw_child"};

    // One of each first, unmeasured: the libraries come into the page cache.
    timeToFirstFrame(paths[0]);
    timeToFirstFrame(paths[1]);
    std::vector<double> times[2], ratios;
    for (int i = 0; i < runs; ++i) {
        long long t[2];
        int first = i % 2;  // T R, R T, T R, ...
        t[first] = timeToFirstFrame(paths[first]);
        t[1 - first] = timeToFirstFrame(paths[1 - first]);
        if (t[0] < 0 || t[1] < 0) {
            fprintf(stderr, "bench_startup: a child failed to draw its first frame\n");
            return 1;
        }
        times[0].push_back(t[0] / 1000.0);
        times[1].push_back(t[1] / 1000.0);
        ratios.push_back(double(t[0]) / double(t[1]));
    }
    double ratio = median(ratios);
    printf("startup: %d runs each; median time to first frame: toolkit %.2f ms, raw %.2f ms\n", runs,
           median(times[0]), median(times[1]));
    printf("startup: toolkit/raw time to first frame = %.3f\n", ratio);
    printf("startup goal: <= 1.05 %s\n", ratio <= 1.05 ? "met" : "missed");
    return 0;
}
