/*
 * Plays the chaos game on a fixed table of four affine maps and draws the points with
 * immediate-mode GL. The last point outlives the frame, so each frame carries on where the one
 * before stopped. setLoopView sets the projection and makes the next drawLoopFrame clear once.
 */
#include "loop_drawing.h"

#include <GL/gl.h>

#include "rand15.h"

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

void setLoopView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float ratio = (float)width / (float)(height > 0 ? height : 1);
    // The shorter side spans -1 to 1: 500x250 gives a ratio of 2, so x runs from -2 to 2.
    if (ratio > 1.0f)
        glFrustum(-ratio, ratio, -1.0, 1.0, 2.0, 100.0);
    else
        glFrustum(-1.0, 1.0, -1.0 / ratio, 1.0 / ratio, 2.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-1.0, 0.0, -5.0);
    needs_clear = 1;
}

void drawLoopFrame(void)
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
        // The shift leaves 0 to 31, so the four maps are equally likely: a draw of 5120 gives 5,
        // hence map 1.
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
