#include "ifs_view.h"

#include <quillwin/quillwin.h>

double pan_x = 0.0;
double pan_y = 0.0;
double pan_scale = 1.0;

void resetView(void)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    pan_x = -1.0;
    pan_y = 0.0;
    // The matrix is back to its unzoomed state, so the pan step must be too.
    pan_scale = 1.0;
    glTranslated(pan_x, pan_y, -5.0);
}

void reshapeView(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window can be zero pixels high while it is being resized.
    float ratio = (float)width / (float)(height > 0 ? height : 1);
    if (ratio > 1.0f)
        glFrustum(-ratio, ratio, -1.0, 1.0, 2.0, 100.0);
    else if (ratio > 0.0f)
        glFrustum(-1.0, 1.0, -1.0 / ratio, 1.0 / ratio, 2.0, 100.0);
    else  // zero width: any valid frustum will do, nothing is visible
        glFrustum(-1.0, 1.0, -1.0, 1.0, 2.0, 100.0);
    resetView();
}

void zoomView(double k)
{
    glMatrixMode(GL_MODELVIEW);
    // Take the pan offsets out so the scaling acts about the window centre.
    glTranslated(-pan_x, -pan_y, 0.0);
    glScaled(k, k, k);
    glTranslated(pan_x, pan_y, 0.0);
}

int viewSpecialKey(int key)
{
    double step = 0.1 * pan_scale;
    switch (key) {
    case GLUT_KEY_LEFT:
        glMatrixMode(GL_MODELVIEW);
        pan_x -= step;
        glTranslated(-step, 0.0, 0.0);
        return 1;
    case GLUT_KEY_UP:
        glMatrixMode(GL_MODELVIEW);
        pan_y += step;
        glTranslated(0.0, step, 0.0);
        return 1;
    case GLUT_KEY_RIGHT:
        glMatrixMode(GL_MODELVIEW);
        pan_x += step;
        glTranslated(step, 0.0, 0.0);
        return 1;
    case GLUT_KEY_DOWN:
        glMatrixMode(GL_MODELVIEW);
        pan_y -= step;
        glTranslated(0.0, -step, 0.0);
        return 1;
    case GLUT_KEY_PAGE_UP:
        zoomView(1.25);
        pan_scale *= 0.8;
        return 1;
    case GLUT_KEY_PAGE_DOWN:
        zoomView(0.8);
        pan_scale *= 1.25;
        return 1;
    default:
        return 0;
    }
}
