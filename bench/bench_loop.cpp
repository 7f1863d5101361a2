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
//       do, measured in a child process from its first display on.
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
#include "rand15.h"
#include "raw_glx_window.h"

#define WIN_W 500
#define WIN_H 250
#define RAW_X 140
#define RAW_Y 480
#define IDLE_SECONDS 10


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

// ---- toolkit side ----------------------------------------------------------

static void loopDisplay(void)
{
    if (!in_slice) {
        if (!waitForSlice()) {
            glutLeaveMainLoop();
            return;
        }
    }
    drawFrame();
    countInSlice();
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
        if (!in_slice && !waitForSlice())
            break;
        // The same kind of per-frame check a toolkit loop makes.
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == ConfigureNotify)
                setView(ev.xconfigure.width, ev.xconfigure.height);
        }
        drawFrame();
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

// One turn of a child: returns 1 with its displays and seconds.
static int runSlice(Child *child, double *displays, double *seconds)
{
    char line[128];
    return childTurn(child, 'g', line, sizeof line) && sscanf(line, "%lf %lf", displays, seconds) == 2;
}

// What one pair of loops gave: totals per side and the median slice-pair ratio.
struct PairResult {
    double displays[2], seconds[2];
    double min_ratio, max_ratio, median_ratio;
};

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
    double count, elapsed;
    // A first turn each to warm up (shader compiles, first mapping).
    if (!runSlice(&a, &count, &elapsed) || !runSlice(&b, &count, &elapsed)) {
        fprintf(stderr, "bench_loop: a loop did not start\n");
        return 0;
    }
    *r = PairResult{};
    std::vector<double> pair_ratios;
    for (int i = 0; i < slices; i++) {
        // A B, then B A: each side goes first equally often.
        Child *order[2] = {&a, &b};
        if (i % 2 == 1)
            std::swap(order[0], order[1]);
        double rate[2] = {0, 0};
        for (Child *c : order) {
            if (!runSlice(c, &count, &elapsed)) {
                fprintf(stderr, "bench_loop: a loop stopped answering\n");
                return 0;
            }
            int side = c == &a ? 0 : 1;
            r->displays[side] += count;
            r->seconds[side] += elapsed;
            rate[side] = count / elapsed;
        }
        pair_ratios.push_back(rate[0] / rate[1]);
    }
    r->min_ratio = *std::min_element(pair_ratios.begin(), pair_ratios.end());
    r->max_ratio = *std::max_element(pair_ratios.begin(), pair_ratios.end());
    r->median_ratio = median(pair_ratios);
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
    double cpu = 0, wall = 0;
    char line[128];
    if (!startChild(&idle, "--idle", ""))
        return 0;
    // The idle child answers once, on its own, when its measure is done.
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
