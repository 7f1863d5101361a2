/*
 * Runs benchmark sides as child processes joined to the parent by two pipes: command bytes go down
 * one and text lines come back on the other. The parent starts a child, gives it turns and finally
 * collects its exit status, while the child waits for a slice, counts units and prints one line
 * when the time is up. The slice state belongs to the child process, so parent and child share
 * nothing but the pipes. The pair runners turn those answers into ratios, swapping the order each
 * round so drift falls on both sides.
 */
#include "bench_children.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

static char self_path[4096];

int findSelf(void)
{
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t len = readlink("/proc/self/exe", self_path, sizeof self_path - 1);
    if (len <= 0)
        return 0;
    self_path[len] = 0;
    return 1;
}

int startChild(Child *child, const char *mode, const char *arg)
{
    return startProgramChild(child, self_path, mode, arg);
}

int startProgramChild(Child *child, const char *path, const char *mode, const char *arg)
{
    int control[2], report[2];
    if (pipe(control) != 0 || pipe(report) != 0)
        return 0;
    child->pid = fork();
    if (child->pid == 0) {
        // Move both ends out of the way first: a pipe end may already be
        // numbered CONTROL_FD.
        int in = fcntl(control[0], F_DUPFD, 10);
        int out = fcntl(report[1], F_DUPFD, 10);
        close(control[0]);
        close(control[1]);
        close(report[0]);
        close(report[1]);
        // The copies sit at 10 or above, so closing the originals cannot hit them. Descriptors
        // made by dup2 stay open across exec.
        dup2(in, CONTROL_FD);
        dup2(out, STDOUT_FILENO);
        close(in);
        close(out);
        execl(path, path, mode, arg, (char *)NULL);
        _exit(127);
    }
    // With the child's ends closed here, its death shows up as end of file on the report pipe
    // instead of a read that waits forever.
    close(control[0]);
    close(report[1]);
    // Children started later must not hold this child's pipes open.
    fcntl(control[1], F_SETFD, FD_CLOEXEC);
    fcntl(report[0], F_SETFD, FD_CLOEXEC);
    child->control = control[1];
    child->report = fdopen(report[0], "r");
    return child->pid > 0;
}

int childTurn(Child *child, char command, char *line, int size)
{
    return write(child->control, &command, 1) == 1 && fgets(line, size, child->report) != NULL;
}

int finishChild(Child *child)
{
    if (write(child->control, "q", 1) != 1) {
        // already gone; its status tells
    }
    // Closing before the wait gives a child still reading commands an end of input, which
    // nextCommand also turns into 'q'.
    close(child->control);
    fclose(child->report);
    int status = 0;
    waitpid(child->pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

char nextCommand(void)
{
    char command = 'q';
    if (read(CONTROL_FD, &command, 1) != 1)
        return 'q';
    return command;
}

double slice_seconds = 0.25;
int in_slice = 0;
static long slice_count = 0;
static double slice_start = 0.0;

int waitForSlice(void)
{
    if (nextCommand() != 'g')
        return 0;
    in_slice = 1;
    slice_count = 0;
    slice_start = nowSeconds();
    return 1;
}

// The last unit may overrun the slice, so the true elapsed time is reported: units of 0.1 s in a
// 0.25 s slice give "3 0.300000".
void countInSlice(void)
{
    slice_count++;
    double elapsed = nowSeconds() - slice_start;
    if (elapsed < slice_seconds)
        return;
    printf("%ld %.6f\n", slice_count, elapsed);
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // stay blocked in childTurn.
    fflush(stdout);
    in_slice = 0;
}

static pid_t xvfb_pid = 0;

static void stopXvfb(void)
{
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, NULL, 0);
        xvfb_pid = 0;
    }
}

// A private virtual display, numbered by the server itself (-displayfd).
int ensureDisplay(const char *program)
{
    if (getenv("DISPLAY") != NULL)
        return 1;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    xvfb_pid = fork();
    if (xvfb_pid == 0) {
        close(fds[0]);
        char fd_text[16];
        snprintf(fd_text, sizeof fd_text, "%d", fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text, "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               (char *)NULL);
        _exit(127);
    }
    // Once this end is closed, the read below returns 0 if Xvfb exits without writing a number.
    close(fds[1]);
    char number[16] = {0};
    ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) {
        stopXvfb();
        fprintf(stderr, "%s: no DISPLAY and Xvfb could not be started\n", program);
        return 0;
    }
    // The server ends its number with a newline: "99\n" becomes display ":99".
    number[strcspn(number, "\n")] = 0;
    char display[32];
    snprintf(display, sizeof display, ":%s", number);
    setenv("DISPLAY", display, 1);
    atexit(stopXvfb);
    return 1;
}

// Sorts its own copy, leaving the caller's order alone; 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One turn of a slice child: true with its displays and seconds.
static bool runSlice(Child *child, double *displays, double *seconds)
{
    char line[128];
    return childTurn(child, 'g', line, sizeof line) && sscanf(line, "%lf %lf", displays, seconds) == 2;
}

int measureSlicePairs(Child *a, Child *b, int slices, PairResult *r)
{
    double count, elapsed;
    // A first turn each to warm up (shader compiles, first mapping).
    if (!runSlice(a, &count, &elapsed))
        return 0;
    if (!runSlice(b, &count, &elapsed))
        return 1;
    *r = PairResult{};
    std::vector<double> pair_ratios;
    for (int i = 0; i < slices; i++) {
        Child *order[2] = {a, b};
        if (i % 2 == 1)
            std::swap(order[0], order[1]);
        double rate[2] = {0, 0};
        for (Child *c : order) {
            // The side follows the child, not its place in the turn, so swapped rounds still fill
            // the right slot.
            int side = c == a ? 0 : 1;
            if (!runSlice(c, &count, &elapsed))
                return side;
            r->displays[side] += count;
            r->seconds[side] += elapsed;
            rate[side] = count / elapsed;
        }
        pair_ratios.push_back(rate[0] / rate[1]);
    }
    r->min_ratio = *std::min_element(pair_ratios.begin(), pair_ratios.end());
    r->max_ratio = *std::max_element(pair_ratios.begin(), pair_ratios.end());
    r->median_ratio = median(pair_ratios);
    return -1;
}

// Results are appended to out only once both sides succeed, so after a failure it holds complete
// pairs only.
bool runPairs(int runs, const std::function<bool(int, double *)> &measure, Pairs *out)
{
    for (int i = 0; i < runs; ++i) {
        double v[2];
        int first = i % 2;
        if (!measure(first, &v[first]) || !measure(1 - first, &v[1 - first]))
            return false;
        for (int k = 0; k < 2; ++k)
            out->values[k].push_back(v[k]);
        out->ratios.push_back(v[0] / v[1]);
    }
    return true;
}

int readIdleReport(Child *idle, double *cpu_ms_per_idle_seconds)
{
    double cpu = 0, wall = 0;
    char line[128];
    int ok = fgets(line, sizeof line, idle->report) != NULL && sscanf(line, "%lf %lf", &cpu, &wall) == 2 && wall > 0;
    // finishChild comes first so the child is reaped even when its report was unusable.
    ok = finishChild(idle) && ok;
    // Scales to the nominal period: 0.05 s of CPU over 12.5 s of wall time gives 40 ms per 10 s.
    if (ok)
        *cpu_ms_per_idle_seconds = cpu * 1000.0 * IDLE_SECONDS / wall;
    return ok;
}
