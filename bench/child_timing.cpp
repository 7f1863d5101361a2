/*
 * Forks and runs a benchmark child, reads the clock value it reports through a pipe, and turns
 * that and the moment it was reaped into durations from just before the fork. The subtraction
 * holds only if the child stamps its report in CLOCK_MONOTONIC microseconds too.
 */
#include "child_timing.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "startup_child.h"

std::string ownDirectory(void)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    self[n] = '\0';
    return std::string(self, strrchr(self, '/') - self);
}

long long nowMicros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

bool timeChild(const std::string &path, ChildBackend backend, ChildTimes *times, const char *arg)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    long long start = nowMicros();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // When the pipe already landed on the report descriptor, closing it here would lose the
        // child's only way to report.
        if (fds[1] != STARTUP_REPORT_FD) {
            dup2(fds[1], STARTUP_REPORT_FD);
            close(fds[1]);
        }
        if (backend == ChildBackend::Headless) {
            setenv("QUILLWIN_BACKEND", "headless", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        execl(path.c_str(), path.c_str(), arg, (char *)NULL);
        _exit(127);
    }
    // While the parent held this end open, the read loop could never see end of file.
    close(fds[1]);
    char text[64] = "";
    size_t got = 0;
    for (ssize_t n; got < sizeof text - 1 && (n = read(fds[0], text + got, sizeof text - 1 - got)) > 0;)
        got += size_t(n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long end = nowMicros();
    long long done = got > 0 ? atoll(text) : 0;
    // A missing report leaves done at 0 and fails here, as does a failed exec through its exit
    // status 127.
    if (done <= start || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    times->firstFrame = done - start;
    times->whole = end - start;
    return true;
}
