// Input benchmark: key presses sent through XTest, against an XNextEvent
// loop receiving the same events.
//
// input:  latency from XTestFakeKeyEvent + XFlush to the keyboard callback
//         (the toolkit) or to XNextEvent returning the press (the raw loop),
//         each child reporting the moment on a pipe. The two children run
//         side by side and take turns in blocks of presses, each given the
//         focus for its block; the figure is the difference of the medians.
// events: 10^5 presses and releases of a..z in turn sent as fast as XTest
//         takes them into one window: how many arrived, whether in order,
//         and the receiving rate (first to last event) against the raw loop,
//         median of the toolkit/raw ratios over alternating runs.
//
// Usage: bench_input [PRESSES_PER_SIDE [EVENT_PAIRS]]  (defaults 400, 100000).
// Needs DISPLAY with the XTEST extension.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input_child.h"

namespace {

Display *dpy = NULL;

// Windows of children that just ended vanish under the search: not an error.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

struct Child {
    pid_t pid = -1;
    int fd = -1;
    Window window = 0;
    std::string pending;
};

Window findTitled(Window w, const char *title)
{
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
        bool same = strcmp(name, title) == 0;
        XFree(name);
        if (same)
            return w;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findTitled(children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

bool start(Child &c, const std::string &path, const char *mode, const char *title)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    c.pid = fork();
    if (c.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no child outlives a failed run
        close(fds[0]);
        dup2(fds[1], INPUT_REPORT_FD);
        execl(path.c_str(), path.c_str(), mode, (char *)NULL);
        _exit(127);
    }
    close(fds[1]);
    c.fd = fds[0];
    for (int i = 0; i < 1000 && !c.window; ++i) {
        c.window = findTitled(DefaultRootWindow(dpy), title);
        if (c.window) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, c.window, &a) || a.map_state != IsViewable)
                c.window = 0;
        }
        if (!c.window)
            usleep(10000);
    }
    return c.window != 0;
}

void stop(Child &c)
{
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        waitpid(c.pid, NULL, 0);
    }
    if (c.fd >= 0)
        close(c.fd);
    // Its window goes once the server has seen the connection close; the
    // next child's window must not be mistaken for it.
    XWindowAttributes a;
    for (int i = 0; i < 500 && c.window && XGetWindowAttributes(dpy, c.window, &a); ++i)
        usleep(2000);
    c = Child();
}

// The child's next report line, or "" after timeoutMs.
std::string readLine(Child &c, int timeoutMs)
{
    for (;;) {
        size_t end = c.pending.find('\n');
        if (end != std::string::npos) {
            std::string line = c.pending.substr(0, end);
            c.pending.erase(0, end + 1);
            return line;
        }
        struct pollfd p = {c.fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return "";
        char buf[4096];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0)
            return "";
        c.pending.append(buf, size_t(n));
    }
}

void tap(KeyCode code)
{
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XFlush(dpy);
}

// Gives the child the focus and waits until a key reaches it.
bool focus(Child &c, KeyCode probe)
{
    for (int i = 0; i < 100; ++i) {
        XSetInputFocus(dpy, c.window, RevertToParent, CurrentTime);
        XSync(dpy, False);
        tap(probe);
        std::string line = readLine(c, 100);
        if (!line.empty()) {
            while (!readLine(c, 20).empty()) {
            }
            return true;
        }
    }
    return false;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    int presses = argc > 1 ? atoi(argv[1]) : 400;
    long pairs = argc > 2 ? atol(argv[2]) : 100000;
    if (presses < 10 || presses > 100000 || pairs < 26 || pairs > 10000000) {
        fprintf(stderr, "usage: bench_input [PRESSES_PER_SIDE [EVENT_PAIRS]]\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    XSetErrorHandler(ignoreXError);
    int event, error, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        fprintf(stderr, "bench_input: needs an X display with XTEST\n");
        return 1;
    }
    char self[PATH_MAX];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';
    std::string dir(self, strrchr(self, '/') - self);
    const std::string paths[2] = {dir + "/input_toolkit_child", dir + "/input_raw_child"};
    const char *titles[2] = {"bench input toolkit", "bench input raw"};
    KeyCode letters[26];
    for (int i = 0; i < 26; ++i)
        letters[i] = XKeysymToKeycode(dpy, XK_a + i);
    const KeyCode escape = XKeysymToKeycode(dpy, XK_Escape);

    // ---- latency ----
    Child kids[2];
    for (int side = 0; side < 2; ++side)
        if (!start(kids[side], paths[side], "latency", titles[side])) {
            fprintf(stderr, "bench_input: a latency child showed no window\n");
            return 1;
        }
    std::vector<double> latency[2];
    const int block = 25;
    for (int done = 0; done < presses; done += block) {
        for (int turn = 0; turn < 2; ++turn) {
            int side = (done / block + turn) % 2;  // T R, R T, ...
            Child &c = kids[side];
            if (!focus(c, letters[1])) {
                fprintf(stderr, "bench_input: a child never got the focus\n");
                return 1;
            }
            for (int i = 0; i < block; ++i) {
                long long sent = inputNowMicros();
                XTestFakeKeyEvent(dpy, letters[0], True, 0);
                XFlush(dpy);
                std::string line = readLine(c, 2000);
                XTestFakeKeyEvent(dpy, letters[0], False, 0);
                XFlush(dpy);
                long long got = 0;
                if (sscanf(line.c_str(), "t %lld", &got) != 1) {
                    fprintf(stderr, "bench_input: a key press was not reported\n");
                    return 1;
                }
                latency[side].push_back((got - sent) / 1000.0);
            }
        }
    }
    for (Child &c : kids)
        stop(c);
    double lt = median(latency[0]), lr = median(latency[1]);
    printf("input: %zu presses each; median latency toolkit %.3f ms, raw %.3f ms\n", latency[0].size(), lt, lr);
    printf("input: toolkit-raw median latency ms = %.3f\n", lt - lr);
    printf("input goal: <= 0.2 ms %s\n", lt - lr <= 0.2 ? "met" : "missed");
    fflush(stdout);

    // ---- throughput ----
    const long long sent = 2LL * pairs;
    std::vector<double> ratios;
    double delivered[2] = {0, 0}, rate[2] = {0, 0};
    long long outOfOrder[2] = {0, 0};
    const int runs = 2;
    for (int run = 0; run < 2 * runs; ++run) {
        int side = (run % 2) ^ ((run / 2) % 2);  // T R R T
        Child c;
        if (!start(c, paths[side], "throughput", titles[side]) || !focus(c, escape)) {
            fprintf(stderr, "bench_input: the %s throughput child did not start\n", side ? "raw" : "toolkit");
            return 1;
        }
        for (long i = 0; i < pairs; ++i) {
            XTestFakeKeyEvent(dpy, letters[i % 26], True, 0);
            XTestFakeKeyEvent(dpy, letters[i % 26], False, 0);
            if (i % 64 == 63)
                XFlush(dpy);
        }
        tap(escape);
        std::string line = readLine(c, 120000);
        long long n = 0, bad = 0, first = 0, last = 0;
        if (sscanf(line.c_str(), "n %lld bad %lld first %lld last %lld", &n, &bad, &first, &last) != 4) {
            fprintf(stderr, "bench_input: a throughput run gave no count\n");
            return 1;
        }
        stop(c);
        delivered[side] = double(n) / double(sent);
        outOfOrder[side] += bad;
        rate[side] = last > first ? n / ((last - first) / 1e6) : 0;
        if (side == 1 && rate[1] > 0)
            ratios.push_back(rate[0] / rate[1]);
    }
    printf("events: %lld sent per run; toolkit %.0f events/s (%lld out of order), raw %.0f events/s (%lld out of "
           "order)\n",
           sent, rate[0], outOfOrder[0], rate[1], outOfOrder[1]);
    printf("events: delivered/sent = %.6f, toolkit/raw rate = %.3f\n", delivered[0], median(ratios));
    XCloseDisplay(dpy);
    return 0;
}
