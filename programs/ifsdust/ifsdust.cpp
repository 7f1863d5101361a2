// ifsdust: draws the attractor of an iterated function system by random
// iteration. Each display adds ten points to a single-buffered window and
// asks for the next display at once, so the cloud keeps filling in; any
// change of view (keys, drag, wheel, resize) clears it to build up anew.
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <stdlib.h>

#include "ifs_loader.h"
#include "ifs_view.h"
#include "rand15.h"

#define POINTS_PER_DISPLAY 10

static int needs_clear = 1;
static double point_x = 0.0;
static double point_y = 0.0;
static int drag_x = 0;
static int drag_y = 0;

static void drawPoints(void)
{
    for (int n = 0; n < POINTS_PER_DISPLAY; n++) {
        const IfsMap *m = &maps[(rand15() >> 10) % map_count];
        double x = m->a * point_x + m->b * point_y + m->e;
        double y = m->c * point_x + m->d * point_y + m->f;
        glVertex2d(x, y);
        point_x = x;
        point_y = y;
    }
}

static void display(void)
{
    if (needs_clear) {
        glClear(GL_COLOR_BUFFER_BIT);
        needs_clear = 0;
    }
    glPushMatrix();
    glScaled(2.5, 2.5, 2.5);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_POINTS);
    drawPoints();
    glEnd();
    glPopMatrix();
    glFlush();
    glutPostRedisplay();
}

static void reshape(int width, int height)
{
    reshapeView(width, height);
    needs_clear = 1;
}

static void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
        glutLeaveMainLoop();
        needs_clear = 1;
        break;
    case 'R':
    case 'r':
        resetView();
        needs_clear = 1;
        break;
    default:
        break;
    }
    glutPostRedisplay();
}

static void special(int key, int x, int y)
{
    if (viewSpecialKey(key))
        needs_clear = 1;
    glutPostRedisplay();
}

static void mouseButton(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN) {
        drag_x = x;
        drag_y = y;
    }
}

static void mouseMotion(int x, int y)
{
    int width = glutGet(GLUT_WINDOW_WIDTH);
    int height = glutGet(GLUT_WINDOW_HEIGHT);
    int m = width < height ? width : height;
    if (m < 1)
        m = 1;
    // The shorter side spans 5 units at z = -5: the picture follows the pointer.
    double dx = (x - drag_x) * 5.0 / m;
    double dy = (y - drag_y) * 5.0 / m;
    pan_x += dx * pan_scale;
    pan_y -= dy * pan_scale;  // window y grows downwards
    glMatrixMode(GL_MODELVIEW);
    glTranslated(dx * pan_scale, -dy * pan_scale, 0.0);
    needs_clear = 1;
    glutPostRedisplay();
    drag_x = x;
    drag_y = y;
}

static void mouseWheel(int wheel, int direction, int x, int y)
{
    double k = direction > 0 ? 1.25 : 0.8;
    zoomView(k);
    pan_scale = pan_scale / k;
    needs_clear = 1;
    glutPostRedisplay();
}

int main(int argc, char *argv[])
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(500, 250);
    glutInitWindowPosition(140, 140);
    glutInit(&argc, argv);

    loadIfsFile(argc > 1 ? argv[1] : "fractals.dat");

    glutCreateWindow(ifs_title);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutDisplayFunc(display);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseMotion);
    glutMouseWheelFunc(mouseWheel);

    glutMainLoop();

    printf("Back from the 'Quillwin' main loop\n");
    free(maps);
    return 0;
}
