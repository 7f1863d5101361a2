// Window-tree benchmarks of the toolkit.
//
// subwin:    redraws per second of a top-level window and three nested
//            subwindows all redrawing continuously (clear, a quad, swap),
//            against a hand-written Xlib + GLX loop over the same tree and
//            sizes, one context per window made current in turn. The two
//            trees sit side by side, neither covering the other; the two
//            sides run in child processes taking turns in short slices, and
//            the figure is the median of the per-pair rate ratios.
// reshape:   milliseconds from a resize request to the reshape callback, for
//            a subwindow and for a top-level window, 50 each alternating
//            between two sizes, against XResizeWindow to its ConfigureNotify
//            in a hand-written Xlib loop; requests alternate between the
//            sides, and neither side draws. Medians.
// idleturns: loop turns per second with only an idle callback, with a tree
//            of four windows against one window, in alternating slices.
//
// Usage: bench_windows [SECONDS_PER_SIDE]  (default 4). Without DISPLAY it
// starts a private Xvfb for the run.
#include <quillwin/quillwin.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "bench_children.h"

#define TREE_WINDOWS 4
#define TOP_W 400
#define TOP_H 300
#define CHILD_OFFSET 20   // each subwindow sits this far in from its parent's corner
#define CHILD_SHRINK 60   // and is this much narrower and lower
#define TOOLKIT_X 40
#define RAW_X 640
#define TREE_Y 60
#define RESHAPES 50

static const float LEVEL_COLOURS[TREE_WINDOWS][3] = {
    {0.9f, 0.9f, 0.9f}, {0.2f, 0.4f, 0.8f}, {0.2f, 0.7f, 0.3f}, {0.8f, 0.3f, 0.2f}};

static int levelWidth(int level) { return TOP_W - level * CHILD_SHRINK; }
static int levelHeight(int level) { return TOP_H - level * CHILD_SHRINK; }

// The GL work of one redraw, both sides alike.
static void drawLevel(int level)
{
    const float *c = LEVEL_COLOURS[level];
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f - c[0], 1.0f - c[1], 1.0f - c[2]);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
}

// ---- toolkit side ----------------------------------------------------------

static int tree_ids[TREE_WINDOWS];

static int levelOf(int window)
{
    for (int i = 0; i < TREE_WINDOWS; i++)
        if (tree_ids[i] == window)
            return i;
    return 0;
}

static void initToolkit(char *argv0, int x)
{
    int argc = 1;
    char *argv[] = {argv0, NULL};
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(TOP_W, TOP_H);
    glutInitWindowPosition(x, TREE_Y);
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
}

// A top-level window and windows-1 nested subwindows, each given display.
static void createTree(int windows, void (*display)(void))
{
    tree_ids[0] = glutCreateWindow("bench toolkit tree");
    glutDisplayFunc(display);
    for (int level = 1; level < windows; level++) {
        tree_ids[level] = glutCreateSubWindow(tree_ids[level - 1], CHILD_OFFSET, CHILD_OFFSET, levelWidth(level),
                                              levelHeight(level));
        glutDisplayFunc(display);
    }
}

static void redrawDisplay(void)
{
    if (!in_slice && !waitForSlice()) {
        glutLeaveMainLoop();
        return;
    }
    drawLevel(levelOf(glutGetWindow()));
    glutSwapBuffers();
    countInSlice();
    glutPostRedisplay();
}

static int runToolkitRedraws(char *argv0)
{
    initToolkit(argv0, TOOLKIT_X);
    createTree(TREE_WINDOWS, redrawDisplay);
    glutMainLoop();
    return 0;
}

// Reshape timing: the parent names the window ('s' the subwindow, 't' the
// top-level window); the request goes out from an idle callback, and the
// reshape callback of the requested size answers with the milliseconds.
static int reshape_target = 0;
static int reshape_w = 0, reshape_h = 0;
static double reshape_start = 0.0;
static int reshape_big[2] = {0, 0};

static void requestReshape(void)
{
    char command = nextCommand();
    if (command != 's' && command != 't') {
        glutLeaveMainLoop();
        return;
    }
    int level = command == 's' ? 1 : 0;
    int *big = &reshape_big[level];
    *big = !*big;
    reshape_target = tree_ids[level];
    reshape_w = levelWidth(level) + (*big ? 20 : 0);
    reshape_h = levelHeight(level) + (*big ? 20 : 0);
    glutIdleFunc(NULL);  // sleep in the loop until the reshape comes
    reshape_start = nowSeconds();
    glutSetWindow(reshape_target);
    glutReshapeWindow(reshape_w, reshape_h);
}

static void timedReshape(int width, int height)
{
    glViewport(0, 0, width, height);
    if (reshape_target == glutGetWindow() && width == reshape_w && height == reshape_h) {
        printf("%.6f\n", (nowSeconds() - reshape_start) * 1000.0);
        fflush(stdout);
        reshape_target = 0;
        glutIdleFunc(requestReshape);
    }
}

// No drawing: the raw side only resizes, so this side's turns hold no GL
// work either, and the figure is the toolkit's own way to the callback.
static void plainDisplay(void)
{
    // Requests start once the top-level window has been shown.
    static int started = 0;
    if (!started && glutGetWindow() == tree_ids[0]) {
        started = 1;
        glutIdleFunc(requestReshape);
    }
}

static int runToolkitReshapes(char *argv0)
{
    initToolkit(argv0, TOOLKIT_X);
    createTree(2, plainDisplay);
    for (int level = 0; level < 2; level++) {
        glutSetWindow(tree_ids[level]);
        glutReshapeFunc(timedReshape);
    }
    glutMainLoop();
    return 0;
}

// Idle turns: every idle call is one turn of the loop.
static void countTurn(void)
{
    if (!in_slice && !waitForSlice()) {
        glutLeaveMainLoop();
        return;
    }
    countInSlice();
}

static void drawOnce(void)
{
    drawLevel(levelOf(glutGetWindow()));
    glutSwapBuffers();
}

static int runIdleTurns(char *argv0, int windows)
{
    initToolkit(argv0, TOOLKIT_X);
    createTree(windows, drawOnce);
    glutIdleFunc(countTurn);
    glutMainLoop();
    return 0;
}

// ---- raw Xlib + GLX side ---------------------------------------------------

struct RawTree {
    Display *dpy;
    Window windows[TREE_WINDOWS];
    GLXContext contexts[TREE_WINDOWS];
    int count;
};

static void waitForEvent(Display *dpy, Window window, int type)
{
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == type && ev.xany.window == window)
            return;
    }
}

// The same tree as the toolkit's, beside it, mapped; with GL contexts when gl is set.
static int openRawTree(RawTree *tree, int windows, int gl)
{
    memset(tree, 0, sizeof *tree);
    tree->dpy = XOpenDisplay(NULL);
    if (tree->dpy == NULL) {
        fprintf(stderr, "bench_windows: cannot open display\n");
        return 0;
    }
    Display *dpy = tree->dpy;
    int screen = DefaultScreen(dpy);
    int attribs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    XVisualInfo *vi = glXChooseVisual(dpy, screen, attribs);
    if (vi == NULL) {
        fprintf(stderr, "bench_windows: no double-buffered RGB visual\n");
        return 0;
    }
    XSetWindowAttributes swa;
    memset(&swa, 0, sizeof swa);
    swa.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), vi->visual, AllocNone);
    swa.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | PointerMotionMask;
    tree->count = windows;
    for (int level = 0; level < windows; level++) {
        Window parent = level == 0 ? RootWindow(dpy, screen) : tree->windows[level - 1];
        int x = level == 0 ? RAW_X : CHILD_OFFSET, y = level == 0 ? TREE_Y : CHILD_OFFSET;
        tree->windows[level] = XCreateWindow(dpy, parent, x, y, levelWidth(level), levelHeight(level), 0, vi->depth,
                                             InputOutput, vi->visual, CWColormap | CWEventMask, &swa);
        if (gl)
            tree->contexts[level] = glXCreateContext(dpy, vi, NULL, True);
    }
    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = USPosition | PSize;
    hints.x = RAW_X;
    hints.y = TREE_Y;
    hints.width = TOP_W;
    hints.height = TOP_H;
    XSetWMNormalHints(dpy, tree->windows[0], &hints);
    XStoreName(dpy, tree->windows[0], "bench raw tree");
    XMapSubwindows(dpy, tree->windows[0]);
    for (int level = 1; level < windows; level++)
        XMapSubwindows(dpy, tree->windows[level]);
    XMapWindow(dpy, tree->windows[0]);
    waitForEvent(dpy, tree->windows[0], MapNotify);
    XFree(vi);
    return 1;
}

static void closeRawTree(RawTree *tree)
{
    glXMakeCurrent(tree->dpy, None, NULL);
    for (int level = 0; level < tree->count; level++)
        if (tree->contexts[level])
            glXDestroyContext(tree->dpy, tree->contexts[level]);
    XDestroyWindow(tree->dpy, tree->windows[0]);
    XCloseDisplay(tree->dpy);
}

static int runRawRedraws(void)
{
    RawTree tree;
    if (!openRawTree(&tree, TREE_WINDOWS, 1))
        return 1;
    for (;;) {
        if (!in_slice && !waitForSlice())
            break;
        // The same kind of per-turn check a toolkit loop makes.
        while (XPending(tree.dpy)) {
            XEvent ev;
            XNextEvent(tree.dpy, &ev);
        }
        for (int level = 0; level < TREE_WINDOWS && in_slice; level++) {
            glXMakeCurrent(tree.dpy, tree.windows[level], tree.contexts[level]);
            drawLevel(level);
            glXSwapBuffers(tree.dpy, tree.windows[level]);
            countInSlice();
        }
    }
    closeRawTree(&tree);
    return 0;
}

static int runRawReshapes(void)
{
    RawTree tree;
    if (!openRawTree(&tree, 2, 0))
        return 1;
    int big[2] = {0, 0};
    for (;;) {
        char command = nextCommand();
        if (command != 's' && command != 't')
            break;
        int level = command == 's' ? 1 : 0;
        big[level] = !big[level];
        int width = levelWidth(level) + (big[level] ? 20 : 0);
        int height = levelHeight(level) + (big[level] ? 20 : 0);
        double start = nowSeconds();
        XResizeWindow(tree.dpy, tree.windows[level], width, height);
        XFlush(tree.dpy);
        for (;;) {
            XEvent ev;
            XNextEvent(tree.dpy, &ev);
            if (ev.type == ConfigureNotify && ev.xconfigure.window == tree.windows[level] &&
                ev.xconfigure.width == width && ev.xconfigure.height == height)
                break;
        }
        printf("%.6f\n", (nowSeconds() - start) * 1000.0);
        fflush(stdout);
    }
    closeRawTree(&tree);
    return 0;
}

// ---- driver ----------------------------------------------------------------

// One slice of a child: its rate (units per second), or -1 when it failed.
static double sliceRate(Child *child)
{
    char line[128];
    double count, seconds;
    if (!childTurn(child, 'g', line, sizeof line) || sscanf(line, "%lf %lf", &count, &seconds) != 2 || seconds <= 0)
        return -1.0;
    return count / seconds;
}

// Median over alternating slice pairs of rate(a) / rate(b); -1 on failure.
static double sliceRatio(Child *a, Child *b, int slices, double *rate_a, double *rate_b)
{
    if (sliceRate(a) < 0 || sliceRate(b) < 0)  // warm-up turns
        return -1.0;
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < slices; i++) {
        // A B, then B A: each side goes first equally often.
        double ra, rb;
        if (i % 2 == 0) {
            ra = sliceRate(a);
            rb = sliceRate(b);
        } else {
            rb = sliceRate(b);
            ra = sliceRate(a);
        }
        if (ra < 0 || rb <= 0)
            return -1.0;
        ratios.push_back(ra / rb);
        as.push_back(ra);
        bs.push_back(rb);
    }
    *rate_a = median(as);
    *rate_b = median(bs);
    return median(ratios);
}

// Runs the two sides as children for `slices` alternating slices of
// `seconds` each; the median ratio rate(a) / rate(b), or -1 after a message.
static double slicedRatio(const char *mode_a, const char *mode_b, int slices, double seconds, double *rate_a,
                          double *rate_b)
{
    char slice_arg[32];
    snprintf(slice_arg, sizeof slice_arg, "%g", seconds);
    Child a, b;
    if (!startChild(&a, mode_a, slice_arg) || !startChild(&b, mode_b, slice_arg)) {
        fprintf(stderr, "bench_windows: cannot start %s and %s\n", mode_a, mode_b);
        return -1.0;
    }
    double ratio = sliceRatio(&a, &b, slices, rate_a, rate_b);
    int ok = finishChild(&a) & finishChild(&b) & (ratio > 0);
    if (!ok) {
        fprintf(stderr, "bench_windows: %s against %s failed\n", mode_a, mode_b);
        return -1.0;
    }
    return ratio;
}

static int measureRedraws(double seconds_per_side)
{
    const int slices = 16;
    double toolkit_rate = 0, raw_rate = 0;
    double ratio = slicedRatio("--subwin-toolkit", "--subwin-raw", slices, seconds_per_side / slices, &toolkit_rate,
                               &raw_rate);
    if (ratio < 0)
        return 0;
    printf("redraws per second over %d windows, medians of %d slices: toolkit %.1f, raw %.1f\n", TREE_WINDOWS,
           slices, toolkit_rate, raw_rate);
    printf("subwin: toolkit/raw redraws per second = %.3f\n", ratio);
    fflush(stdout);
    return 1;
}

// One timed request of a child: milliseconds, or -1.
static double reshapeMs(Child *child, char which)
{
    char line[128];
    double ms;
    if (!childTurn(child, which, line, sizeof line) || sscanf(line, "%lf", &ms) != 1)
        return -1.0;
    return ms;
}

static int measureReshapes(void)
{
    Child toolkit, raw;
    if (!startChild(&toolkit, "--reshape-toolkit", "") || !startChild(&raw, "--reshape-raw", "")) {
        fprintf(stderr, "bench_windows: cannot start the reshape loops\n");
        return 0;
    }
    std::vector<double> times[2][2];  // [toolkit, raw][subwindow, top-level]
    const char kinds[2] = {'s', 't'};
    int ok = 1;
    for (int kind = 0; kind < 2 && ok; kind++)  // warm-up, one of each
        ok = reshapeMs(&toolkit, kinds[kind]) >= 0 && reshapeMs(&raw, kinds[kind]) >= 0;
    for (int i = 0; i < RESHAPES && ok; i++)
        for (int kind = 0; kind < 2 && ok; kind++) {
            Child *order[2] = {&toolkit, &raw};
            if (i % 2 == 1)
                std::swap(order[0], order[1]);
            for (Child *c : order) {
                double ms = reshapeMs(c, kinds[kind]);
                ok = ms >= 0;
                times[c == &raw][kind].push_back(ms);
            }
        }
    ok = finishChild(&toolkit) & finishChild(&raw) & ok;
    if (!ok) {
        fprintf(stderr, "bench_windows: a reshape loop failed\n");
        return 0;
    }
    printf("reshape: median ms from request to reshape callback, subwindow = %.2f (raw %.2f), top-level = %.2f "
           "(raw %.2f)\n",
           median(times[0][0]), median(times[1][0]), median(times[0][1]), median(times[1][1]));
    fflush(stdout);
    return 1;
}

static int measureIdleTurns(double seconds_per_side)
{
    const int slices = 10;
    double four_rate = 0, one_rate = 0;
    double ratio = slicedRatio("--idle-turns-4", "--idle-turns-1", slices, seconds_per_side / 2 / slices,
                               &four_rate, &one_rate);
    if (ratio < 0)
        return 0;
    printf("loop turns per second, medians of %d slices: 4 windows %.0f, 1 window %.0f\n", slices, four_rate,
           one_rate);
    printf("idleturns: loop turns per second, 4 windows / 1 window = %.3f\n", ratio);
    fflush(stdout);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "--subwin-toolkit") == 0) {
        slice_seconds = atof(argv[2]);
        return runToolkitRedraws(argv[0]);
    }
    if (argc >= 3 && strcmp(argv[1], "--subwin-raw") == 0) {
        slice_seconds = atof(argv[2]);
        return runRawRedraws();
    }
    if (argc >= 2 && strcmp(argv[1], "--reshape-toolkit") == 0)
        return runToolkitReshapes(argv[0]);
    if (argc >= 2 && strcmp(argv[1], "--reshape-raw") == 0)
        return runRawReshapes();
    if (argc >= 3 && strncmp(argv[1], "--idle-turns-", 13) == 0) {
        slice_seconds = atof(argv[2]);
        return runIdleTurns(argv[0], argv[1][13] == '4' ? TREE_WINDOWS : 1);
    }

    double seconds = argc > 1 ? atof(argv[1]) : 4.0;
    if (seconds <= 0.0) {
        fprintf(stderr, "usage: bench_windows [SECONDS_PER_SIDE]\n");
        return 2;
    }
    if (!findSelf()) {
        fprintf(stderr, "bench_windows: cannot find its own executable\n");
        return 1;
    }
    if (!ensureDisplay("bench_windows"))
        return 1;
    int ok = measureRedraws(seconds);
    ok = measureReshapes() && ok;
    ok = measureIdleTurns(seconds) && ok;
    return ok ? 0 : 1;
}
