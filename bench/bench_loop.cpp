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
// headless: the toolkit's loop above on the headless backend against the
//       same on X11, in slices as above; the median of headless/x11 rates.
// idle: CPU time used by 10 s of glutMainLoop with one window and nothing to
//       do, measured in a child process from the loop's pass after its
//       first display on: by then the frame is presented on every backend
//       (under Wayland the toolkit presents after the callback returns, and
//       Mesa's first swap there costs 10 ms of CPU or more).
//
// Usage: bench_loop [SECONDS_PER_SIDE [SLICES_PER_SIDE]]  (defaults 8 and 32).
// Without DISPLAY it starts a private Xvfb for the run.
#include <quillwin/quillwin.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench_children.h"
#include "bench_clock.h"
#include "loop_drawing.h"
#include "raw_glx_window.h"

#define WIN_W 500
#define WIN_H 250
#define RAW_X 140
#define RAW_Y 480


// ---- toolkit side ----------------------------------------------------------

static void loopDisplay(void)
{
    if (!in_slice) {
        if (!waitForSlice()) {
            glutLeaveMainLoop();
            return;
        }
    }
    drawLoopFrame();
    countInSlice();
    glutPostRedisplay();
}

static void loopReshape(int width, int height)
{
    setLoopView(width, height);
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
    setLoopView(WIN_W, WIN_H);

    for (;;) {
        if (!in_slice && !waitForSlice())
            break;
        // The same kind of per-frame check a toolkit loop makes.
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ConfigureNotify)
                setLoopView(ev.xconfigure.width, ev.xconfigure.height);
        }
        drawLoopFrame();
        countInSlice();
    }
    glXMakeCurrent(dpy, None, NULL);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    return 0;
}

// ---- idle side -------------------------------------------------------------

static double idle_cpu_start = 0.0;
static double idle_wall_start = 0.0;

static void idleStop(int value)
{
    printf("%.6f %.6f\n", cpuSeconds() - idle_cpu_start, nowSeconds() - idle_wall_start);
    fflush(stdout);
    glutLeaveMainLoop();
}

static void idleStart(int value)
{
    idle_wall_start = nowSeconds();
    idle_cpu_start = cpuSeconds();
    glutTimerFunc(IDLE_SECONDS * 1000, idleStop, 0);
}

static void idleDisplay(void)
{
    static int started = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    // Start measuring once the window is up and its first frame presented,
    // which is after this callback returns.
    if (!started) {
        started = 1;
        glutTimerFunc(0, idleStart, 0);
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

// Runs the children started as MODE_A and MODE_B in alternating slices.
static int measurePair(const char *mode_a, const char *mode_b, double seconds_per_side, int slices, PairResult *r)
{
    char slice_arg[32];
    snprintf(slice_arg, sizeof slice_arg, "%g", seconds_per_side / slices);
    Child a, b;
    if (!startChild(&a, mode_a, slice_arg) || !startChild(&b, mode_b, slice_arg)) {
        fprintf(stderr, "bench_loop: cannot start the loops\n");
        return 0;
    }
    if (measureSlicePairs(&a, &b, slices, r) >= 0) {
        fprintf(stderr, "bench_loop: a loop did not start or stopped answering\n");
        return 0;
    }
    return finishChild(&a) & finishChild(&b);
}

static int measureLoops(double seconds_per_side, int slices)
{
    PairResult r;
    if (!measurePair("--toolkit", "--raw", seconds_per_side, slices, &r))
        return 0;
    double toolkit_rate = r.displays[0] / r.seconds[0];
    double raw_rate = r.displays[1] / r.seconds[1];
    printf("toolkit: %.0f displays in %.2f s = %.1f per second\n", r.displays[0], r.seconds[0], toolkit_rate);
    printf("raw:     %.0f displays in %.2f s = %.1f per second\n", r.displays[1], r.seconds[1], raw_rate);
    printf("slice pairs: %d, ratio min %.3f, max %.3f; ratio of totals %.3f\n", slices, r.min_ratio, r.max_ratio,
           toolkit_rate / raw_rate);
    printf("loop: toolkit/raw displays per second = %.3f\n", r.median_ratio);
    fflush(stdout);
    return 1;
}

// The toolkit's loop on the headless backend against the same on X11.
static int measureHeadlessLoop(double seconds_per_side, int slices)
{
    PairResult r;
    if (!measurePair("--toolkit-headless", "--toolkit", seconds_per_side, slices, &r))
        return 0;
    printf("headless: %.1f displays per second, x11 %.1f; slice pairs %d, ratio min %.3f, max %.3f\n",
           r.displays[0] / r.seconds[0], r.displays[1] / r.seconds[1], slices, r.min_ratio, r.max_ratio);
    printf("headless: loop displays per second, headless/x11 = %.3f\n", r.median_ratio);
    printf("headless: loop goal: >= 1.0 %s\n", r.median_ratio >= 1.0 ? "met" : "missed");
    fflush(stdout);
    return 1;
}

static int measureIdle(void)
{
    Child idle;
    double cpu_ms = 0;
    if (!startChild(&idle, "--idle", "") || !readIdleReport(&idle, &cpu_ms)) {
        fprintf(stderr, "bench_loop: the idle loop failed\n");
        return 0;
    }
    printf("idle: cpu ms per 10 s = %.1f\n", cpu_ms);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--toolkit") == 0) {
        slice_seconds = atof(argv[2]);
        return runToolkitLoop(argv[0]);
    }
    if (argc >= 3 && strcmp(argv[1], "--toolkit-headless") == 0) {
        slice_seconds = atof(argv[2]);
        setenv("QUILLWIN_BACKEND", "headless", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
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
    if (!findSelf()) {
        fprintf(stderr, "bench_loop: cannot find its own executable\n");
        return 1;
    }
    if (!ensureDisplay("bench_loop"))
        return 1;
    if (!measureLoops(seconds, slices) || !measureHeadlessLoop(seconds, slices))
        return 1;
    return measureIdle() ? 0 : 1;
}
