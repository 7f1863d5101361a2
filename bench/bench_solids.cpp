// Benchmark of the built-in solids.
//
// sphere: glutSolidSphere(1, 256, 256) against gluSphere with the same radius,
//         slices, stacks and smooth normals, in one 500x500 window with the
//         same state and projection, once in a 16x16 viewport (vertex work
//         only) and once in the whole window. Each draw is a clear, the draw
//         and glFinish. Rounds alternate the sides (A B, B A, ...) and each
//         gives the ratio of the two rates; the first round warms up and is
//         dropped. The figure is the median ratio, with its quartiles.
// cache:  the first draw of a sphere with new parameters (mesh built and
//         uploaded) over a draw of one already cached.
// teapot: glutSolidTeapot(1) draws per second in the whole window.
//
// Usage: bench_solids [ROUNDS]  (default 21, at least 20 counted). Needs DISPLAY.
#include <quillwin/quillwin.h>

#include <GL/glu.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

#define WIN_SIZE 500
#define SLICES 256
#define STACKS 256
#define ROUND_SECONDS 0.12

static int rounds = 21;
static GLUquadric* quadric;

static double nowSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static void toolkitSphere(void) { glutSolidSphere(1.0, SLICES, STACKS); }
static void gluSide(void) { gluSphere(quadric, 1.0, SLICES, STACKS); }
static void teapot(void) { glutSolidTeapot(1.0); }

static void drawOnce(void (*draw)(void))
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
}

// Draws per second over about ROUND_SECONDS of back-to-back draws.
static double rate(void (*draw)(void))
{
    int n = 0;
    double start = nowSeconds(), elapsed = 0;
    do {
        drawOnce(draw);
        n++;
        elapsed = nowSeconds() - start;
    } while (elapsed < ROUND_SECONDS || n < 3);
    return n / elapsed;
}

static double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    double at = q * (v.size() - 1);
    size_t i = (size_t)at;
    double f = at - i;
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

static void compareSpheres(int viewport)
{
    glViewport(0, 0, viewport, viewport);
    std::vector<double> ratios, toolkitRates, gluRates;
    for (int r = 0; r <= rounds; r++) {
        double a, b;
        if (r % 2) {
            b = rate(gluSide);
            a = rate(toolkitSphere);
        } else {
            a = rate(toolkitSphere);
            b = rate(gluSide);
        }
        if (r == 0)
            continue;  // warm-up
        ratios.push_back(a / b);
        toolkitRates.push_back(a);
        gluRates.push_back(b);
    }
    printf("sphere %dx%d viewport: %d rounds, ratio quartiles %.3f / %.3f / %.3f (interquartile range %.3f)\n",
           viewport, viewport, rounds, quantile(ratios, 0.25), quantile(ratios, 0.5), quantile(ratios, 0.75),
           quantile(ratios, 0.75) - quantile(ratios, 0.25));
    printf("sphere: glutSolidSphere/gluSphere draws per second = %.3f (%.1f vs %.1f)\n", quantile(ratios, 0.5),
           quantile(toolkitRates, 0.5), quantile(gluRates, 0.5));
    fflush(stdout);
}

// Each new radius is a new parameter set: the mesh is built and uploaded.
static void cacheWorth(void)
{
    glViewport(0, 0, WIN_SIZE, WIN_SIZE);
    std::vector<double> first, cached;
    for (int r = 0; r < rounds; r++) {
        double radius = 1.0 - 1e-6 * (r + 1);
        double t0 = nowSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSolidSphere(radius, SLICES, STACKS);
        glFinish();
        double t1 = nowSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSolidSphere(radius, SLICES, STACKS);
        glFinish();
        double t2 = nowSeconds();
        first.push_back(t1 - t0);
        cached.push_back(t2 - t1);
    }
    printf("sphere cache: median first draw %.2f ms, cached draw %.2f ms, %d rounds\n", quantile(first, 0.5) * 1e3,
           quantile(cached, 0.5) * 1e3, rounds);
    printf("sphere: first draw with new parameters / cached draw = %.2f\n",
           quantile(first, 0.5) / quantile(cached, 0.5));
    fflush(stdout);
}

static void teapotRate(void)
{
    glViewport(0, 0, WIN_SIZE, WIN_SIZE);
    glFrontFace(GL_CW);
    drawOnce(teapot);
    std::vector<double> rates;
    for (int r = 0; r < rounds; r++)
        rates.push_back(rate(teapot));
    glFrontFace(GL_CCW);
    printf("teapot: glutSolidTeapot draws per second = %.1f\n", quantile(rates, 0.5));
    fflush(stdout);
}

static void setUp(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 4, 0, 0, 0, 0, 1, 0);
    GLfloat position[4] = {2, 3, 4, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
}

static void display(void)
{
    static int done = 0;
    if (done++)
        return;
    setUp();
    compareSpheres(16);
    compareSpheres(WIN_SIZE);
    cacheWorth();
    teapotRate();
    gluDeleteQuadric(quadric);
    glutLeaveMainLoop();
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    if (argc > 1)
        rounds = atoi(argv[1]);
    if (rounds < 20) {
        fprintf(stderr, "usage: bench_solids [ROUNDS]  (at least 20)\n");
        return 2;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WIN_SIZE, WIN_SIZE);
    glutCreateWindow("bench_solids");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
