// Event-loop benchmark of the toolkit.
//
// loop: displays per second of a continuously redisplaying single-buffered
//       500x250 window that adds ten chaos-game points per display, driven by
//       glutMainLoop, against a hand-written Xlib + GLX loop doing the same GL
//       work with the same per-frame event check (XPending). The two loops
//       run in two child processes that take turns in short slices (T R R T
//       T R ...), so that drift in the machine's speed falls on both alike;
//       between slices a child waits for its next turn inside its display
//       routine (the toolkit's) or its loop (the raw one). The figure given
//       is the median over the slice pairs of toolkit rate / raw rate: other
//       work on the machine disturbs single slices, and the median shrugs
//       that off where a ratio of totals does not.
// idle: CPU time used by 10 s of glutMainLoop with one window and nothing to
//       do, measured in a child process from its first display on.
//
// Usage: bench_loop [SECONDS_PER_SIDE [SLICES_PER_SIDE]]  (defaults 8 and 32).
// Without DISPLAY it starts a private Xvfb for the run.
#include <quillwin/quillwin.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "rand15.h"
#include "raw_glx_window.h"

#define WIN_W 500
#define WIN_H 250
#define RAW_X 140
#define RAW_Y 480
#define IDLE_SECONDS 10

// A child reads its turns on this descriptor ('g' start a slice, 'q' quit)
// and answers each slice with one line "displays seconds" on standard output.
#define CONTROL_FD 3

static double nowSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// ---- the GL work both loops do -------------------------------------------

struct BenchMap {
    double a, b, c, d, e, f;
};

// The Koch curve, as the IFS viewers build it by default.
static const BenchMap KOCH[4] = {
    {1.0 / 3, 0, 0, 1.0 / 3, 0, 0},
    {1.0 / 6, -0.28867513459481287, 0.28867513459481287, 1.0 / 6, 1.0 / 3, 0},
    {1.0 / 6, 0.28867513459481287, -0.28867513459481287, 1.0 / 6, 0.5, 0.28867513459481287},
    {1.0 / 3, 0, 0, 1.0 / 3, 2.0 / 3, 0},
};

static double point_x = 0.0;
static double point_y = 0.0;
static int needs_clear = 1;

static void setView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float ratio = (float)width / (float)(height > 0 ? height : 1);
    if (ratio > 1.0f)
        glFrustum(-ratio, ratio, -1.0, 1.0, 2.0, 100.0);
    else
        glFrustum(-1.0, 1.0, -1.0 / ratio, 1.0 / ratio, 2.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-1.0, 0.0, -5.0);
    needs_clear = 1;
}

static void drawFrame(void)
{
    if (needs_clear) {
        glClear(GL_COLOR_BUFFER_BIT);
        needs_clear = 0;
    }
    glPushMatrix();
    glScaled(2.5, 2.5, 2.5);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_POINTS);
    for (int n = 0; n < 10; n++) {
        const BenchMap *m = &KOCH[(rand15() >> 10) % 4];
        double x = m->a * point_x + m->b * point_y + m->e;
        double y = m->c * point_x + m->d * point_y + m->f;
        glVertex2d(x, y);
        point_x = x;
        point_y = y;
    }
    glEnd();
    glPopMatrix();
    glFlush();
}

// ---- slices, shared by both loop children ----------------------------------

static double slice_seconds = 0.25;
static int in_slice = 0;
static long slice_displays = 0;
static double slice_start = 0.0;

// Blocks until the parent gives the next turn; returns 0 when told to quit.
static int waitForTurn(void)
{
    char command = 'q';
    if (read(CONTROL_FD, &command, 1) != 1 || command != 'g')
        return 0;
    in_slice = 1;
    slice_displays = 0;
    slice_start = nowSeconds();
    return 1;
}

// Counts one display; at the end of the slice reports it and returns 1.
static int countDisplay(void)
{
    slice_displays++;
    double elapsed = nowSeconds() - slice_start;
    if (elapsed < slice_seconds)
        return 0;
    printf("%ld %.6f\n", slice_displays, elapsed);
    fflush(stdout);
    in_slice = 0;
    return 1;
}

// ---- toolkit side ----------------------------------------------------------

static void loopDisplay(void)
{
    if (!in_slice) {
        if (!waitForTurn()) {
            glutLeaveMainLoop();
            return;
        }
    }
    drawFrame();
    countDisplay();
    glutPostRedisplay();
}

static void loopReshape(int width, int height)
{
    setView(width, height);
}

static int runToolkitLoop(char *argv0)
{
    int argc = 1;
    char *argv[] = {argv0, NULL};
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(WIN_W, WIN_H);
    glutInitWindowPosition(140, 140);
    glutInit(&argc, argv);
    glutCreateWindow("bench toolkit loop");
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glutReshapeFunc(loopReshape);
    glutDisplayFunc(loopDisplay);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    return 0;
}

// ---- raw Xlib + GLX side ---------------------------------------------------

static int runRawLoop(void)
{
    // Below the toolkit's window, not over it: the server copies less into
    // an obscured window, which would favour the one underneath.
    RawGlxWindow raw;
    if (!openRawGlxWindow("bench_loop", "bench raw loop", RAW_X, RAW_Y, WIN_W, WIN_H,
                          ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | PointerMotionMask,
                          &raw))
        return 1;
    Display *dpy = raw.dpy;
    Window win = raw.win;
    GLXContext ctx = raw.ctx;
    mapRawGlxWindow(&raw, MapNotify);
    glXMakeCurrent(dpy, win, ctx);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    setView(WIN_W, WIN_H);

    for (;;) {
        if (!in_slice && !waitForTurn())
            break;
        // The same kind of per-frame check a toolkit loop makes.
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ConfigureNotify)
                setView(ev.xconfigure.width, ev.xconfigure.height);
        }
        drawFrame();
        countDisplay();
    }
    glXMakeCurrent(dpy, None, NULL);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    return 0;
}

// ---- idle side -------------------------------------------------------------

static double cpuSeconds(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}

static double idle_cpu_start = 0.0;
static double idle_wall_start = 0.0;

static void idleStop(int value)
{
    printf("%.6f %.6f\n", cpuSeconds() - idle_cpu_start, nowSeconds() - idle_wall_start);
    fflush(stdout);
    glutLeaveMainLoop();
}

static void idleDisplay(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    // Start measuring once the window is up and drawn.
    if (idle_wall_start == 0.0) {
        idle_wall_start = nowSeconds();
        idle_cpu_start = cpuSeconds();
        glutTimerFunc(IDLE_SECONDS * 1000, idleStop, 0);
    }
}

static int runIdle(char *argv0)
{
    int argc = 1;
    char *argv[] = {argv0, NULL};
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(WIN_W, WIN_H);
    glutInit(&argc, argv);
    glutCreateWindow("bench idle");
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glutDisplayFunc(idleDisplay);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    return 0;
}

// ---- driver ----------------------------------------------------------------

static char self_path[4096];

struct Child {
    pid_t pid;
    int control;  // our end of its CONTROL_FD
    FILE *report; // its standard output
};

static int startChild(Child *child, const char *mode, const char *arg)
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
        dup2(in, CONTROL_FD);
        dup2(out, STDOUT_FILENO);
        close(in);
        close(out);
        execl(self_path, self_path, mode, arg, (char *)NULL);
        _exit(127);
    }
    close(control[0]);
    close(report[1]);
    child->control = control[1];
    child->report = fdopen(report[0], "r");
    return child->pid > 0;
}

// One turn of a child: returns 1 with its displays and seconds.
static int runSlice(Child *child, double *displays, double *seconds)
{
    char line[128];
    if (write(child->control, "g", 1) != 1 || fgets(line, sizeof line, child->report) == NULL)
        return 0;
    return sscanf(line, "%lf %lf", displays, seconds) == 2;
}

static int finishChild(Child *child)
{
    if (write(child->control, "q", 1) != 1) {
        // already gone; its status tells
    }
    close(child->control);
    fclose(child->report);
    int status = 0;
    waitpid(child->pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
static int startXvfb(void)
{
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
    close(fds[1]);
    char number[16] = {0};
    ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) {
        stopXvfb();
        return 0;
    }
    number[strcspn(number, "\n")] = 0;
    char display[32];
    snprintf(display, sizeof display, ":%s", number);
    setenv("DISPLAY", display, 1);
    atexit(stopXvfb);
    return 1;
}

static int measureLoops(double seconds_per_side, int slices)
{
    char slice_arg[32];
    snprintf(slice_arg, sizeof slice_arg, "%g", seconds_per_side / slices);
    Child toolkit, raw;
    if (!startChild(&toolkit, "--toolkit", slice_arg) || !startChild(&raw, "--raw", slice_arg)) {
        fprintf(stderr, "bench_loop: cannot start the loops\n");
        return 0;
    }
    double count, elapsed;
    // A first turn each to warm up (shader compiles, first mapping).
    if (!runSlice(&toolkit, &count, &elapsed) || !runSlice(&raw, &count, &elapsed)) {
        fprintf(stderr, "bench_loop: a loop did not start\n");
        return 0;
    }
    double totals[2][2] = {{0, 0}, {0, 0}};  // [toolkit, raw][displays, seconds]
    std::vector<double> pair_ratios;
    for (int i = 0; i < slices; i++) {
        // T R, then R T: each side goes first equally often.
        Child *order[2] = {&toolkit, &raw};
        if (i % 2 == 1)
            std::swap(order[0], order[1]);
        double rate[2] = {0, 0};
        for (Child *c : order) {
            if (!runSlice(c, &count, &elapsed)) {
                fprintf(stderr, "bench_loop: a loop stopped answering\n");
                return 0;
            }
            int side = c == &toolkit ? 0 : 1;
            totals[side][0] += count;
            totals[side][1] += elapsed;
            rate[side] = count / elapsed;
        }
        pair_ratios.push_back(rate[0] / rate[1]);
    }
    int ok = finishChild(&toolkit) & finishChild(&raw);
    std::sort(pair_ratios.begin(), pair_ratios.end());
    double toolkit_rate = totals[0][0] / totals[0][1];
    double raw_rate = totals[1][0] / totals[1][1];
    printf("toolkit: %.0f displays in %.2f s = %.1f per second\n", totals[0][0], totals[0][1], toolkit_rate);
    printf("raw:     %.0f displays in %.2f s = %.1f per second\n", totals[1][0], totals[1][1], raw_rate);
    size_t n = pair_ratios.size();
    double median = n % 2 ? pair_ratios[n / 2] : (pair_ratios[n / 2 - 1] + pair_ratios[n / 2]) / 2;
    printf("slice pairs: %zu, ratio min %.3f, max %.3f; ratio of totals %.3f\n", n, pair_ratios.front(),
           pair_ratios.back(), toolkit_rate / raw_rate);
    printf("loop: toolkit/raw displays per second = %.3f\n", median);
    fflush(stdout);
    return ok;
}

static int measureIdle(void)
{
    Child idle;
    double cpu = 0, wall = 0;
    char line[128];
    if (!startChild(&idle, "--idle", ""))
        return 0;
    int ok = fgets(line, sizeof line, idle.report) != NULL && sscanf(line, "%lf %lf", &cpu, &wall) == 2;
    ok = finishChild(&idle) && ok;
    if (!ok) {
        fprintf(stderr, "bench_loop: the idle loop failed\n");
        return 0;
    }
    printf("idle: cpu ms per 10 s = %.1f\n", cpu * 1000.0 * IDLE_SECONDS / wall);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--toolkit") == 0) {
        slice_seconds = atof(argv[2]);
        return runToolkitLoop(argv[0]);
    }
    if (argc >= 3 && strcmp(argv[1], "--raw") == 0) {
        slice_seconds = atof(argv[2]);
        return runRawLoop();
    }
    if (argc >= 2 && strcmp(argv[1], "--idle") == 0)
        return runIdle(argv[0]);

    double seconds = argc > 1 ? atof(argv[1]) : 8.0;
    int slices = argc > 2 ? atoi(argv[2]) : 32;
    if (seconds <= 0.0 || slices < 1) {
        fprintf(stderr, "usage: bench_loop [SECONDS_PER_SIDE [SLICES_PER_SIDE]]\n");
        return 2;
    }
    ssize_t len = readlink("/proc/self/exe", self_path, sizeof self_path - 1);
    if (len <= 0) {
        fprintf(stderr, "bench_loop: cannot find its own executable\n");
        return 1;
    }
    self_path[len] = 0;
    if (getenv("DISPLAY") == NULL && !startXvfb()) {
        fprintf(stderr, "bench_loop: no DISPLAY and Xvfb could not be started\n");
        return 1;
    }
    if (!measureLoops(seconds, slices))
        return 1;
    return measureIdle() ? 0 : 1;
}
