// Timer benchmark of the toolkit: how late a periodic timer fires.
//
// timer: one timer re-armed in its own callback for the due times
//        start + 30 ms * n (delay = due - now in whole milliseconds, rounded
//        to the nearest, at least 0) for 10 s; lateness = callback time -
//        due time on CLOCK_MONOTONIC. Prints the median and 99th percentile,
//        and whether the last lateness stays within the p99 (no drift).
//        Beside it, in a child process at the same time, a bare loop sleeps
//        in ppoll until each due time of the same schedule: how late this
//        machine wakes anything up, the floor for any toolkit.
//
// Usage: bench_timers [SECONDS]  (default 10). Needs DISPLAY (./quill bench
// provides one).
#include <quillwin/quillwin.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#define PERIOD_US 30000

static long long start_us = 0;
static long long ticks_wanted = 0;
static long long tick = 0;
static std::vector<double> lateness_ms;

static long long nowMicros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static void arm(void)
{
    long long due = start_us + PERIOD_US * (tick + 1);
    long long delay_ms = std::llround((due - nowMicros()) / 1000.0);
    glutTimerFunc(unsigned(std::max(0LL, delay_ms)), [](int) {
        long long due_now = start_us + PERIOD_US * (tick + 1);
        lateness_ms.push_back((nowMicros() - due_now) / 1000.0);
        if (++tick >= ticks_wanted) {
            glutLeaveMainLoop();
            return;
        }
        arm();
    }, 0);
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
}

// The bare schedule: sleeps to each due time; writes the latenesses (ms, as
// doubles) to fd.
static void bareSchedule(long long start, long long ticks, int fd)
{
    std::vector<double> late;
    for (long long n = 1; n <= ticks; ++n) {
        long long due = start + PERIOD_US * n;
        long long wait = due - nowMicros();
        if (wait > 0) {
            struct timespec ts = {time_t(wait / 1000000), long(wait % 1000000) * 1000};
            ppoll(NULL, 0, &ts, NULL);
        }
        late.push_back((nowMicros() - due) / 1000.0);
    }
    size_t bytes = late.size() * sizeof(double);
    const char *p = reinterpret_cast<const char *>(late.data());
    while (bytes > 0) {
        ssize_t n = write(fd, p, bytes);
        if (n <= 0)
            break;
        p += n;
        bytes -= size_t(n);
    }
}

static double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    if (seconds <= 0.0 || seconds > 3600.0) {
        fprintf(stderr, "usage: bench_timers [SECONDS]\n");
        return 2;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(200, 100);
    glutInit(&argc, argv);
    glutCreateWindow("bench timers");
    glutDisplayFunc(display);
    ticks_wanted = (long long)(seconds * 1e6 / PERIOD_US);
    start_us = nowMicros();
    int fds[2];
    if (pipe(fds) != 0) {
        perror("bench_timers: pipe");
        return 1;
    }
    pid_t bare = fork();
    if (bare == 0) {
        close(fds[0]);
        bareSchedule(start_us, ticks_wanted, fds[1]);
        _exit(0);
    }
    close(fds[1]);
    arm();
    glutMainLoop();
    std::vector<double> bare_ms(static_cast<size_t>(ticks_wanted));
    size_t got = 0, want = bare_ms.size() * sizeof(double);
    char *into = reinterpret_cast<char *>(bare_ms.data());
    for (ssize_t n; got < want && (n = read(fds[0], into + got, want - got)) > 0;)
        got += size_t(n);
    waitpid(bare, NULL, 0);

    double median = percentile(lateness_ms, 0.5);
    double p99 = percentile(lateness_ms, 0.99);
    double last = lateness_ms.back();
    printf("timers: %zu ticks of 30 ms; lateness min %.3f ms, max %.3f ms, last %.3f ms (%s the p99)\n",
           lateness_ms.size(), *std::min_element(lateness_ms.begin(), lateness_ms.end()),
           *std::max_element(lateness_ms.begin(), lateness_ms.end()), last, last <= p99 ? "within" : "beyond");
    if (got == want)
        printf("timers: a bare ppoll sleep on the same schedule here: median %.3f ms, p99 %.3f ms\n",
               percentile(bare_ms, 0.5), percentile(bare_ms, 0.99));
    printf("timer: median lateness ms = %.3f, p99 lateness ms = %.3f\n", median, p99);
    printf("timer goals: median <= 1 ms %s, p99 <= 2 ms %s, last within p99 %s\n", median <= 1.0 ? "met" : "missed",
           p99 <= 2.0 ? "met" : "missed", last <= p99 ? "met" : "missed");
    return 0;
}
