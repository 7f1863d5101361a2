// ifsrecur: draws the attractor of an iterated function system by recursion.
// Every composition of recursion_depth maps carries the polyline through the
// maps' fixed points; + and - change the depth, the arrow and page keys pan
// and zoom, R resets the view and Escape leaves the program's own event loop.
#include <quillwin/quillwin.h>

#include <stdio.h>

#include "ifs_loader.h"
#include "ifs_view.h"

static int recursion_depth = 4;
static int keep_running = 1;

// The running map (m11, m12, m21, m22, tx, ty) is the composition of the maps
// chosen on the way down; at the leaf it carries the fixed-point polyline.
static void drawRecursion(int level, double m11, double m12, double m21, double m22, double tx, double ty)
{
    if (level != 0) {
        for (int i = 0; i < map_count; i++) {
            const IfsMap *m = &maps[i];
            drawRecursion(level - 1,
                          m11 * m->a + m12 * m->c, m11 * m->b + m12 * m->d,
                          m21 * m->a + m22 * m->c, m21 * m->b + m22 * m->d,
                          m11 * m->e + m12 * m->f + tx, m21 * m->e + m22 * m->f + ty);
        }
        return;
    }
    double prev_x = m11 * maps[0].fixed_x + m12 * maps[0].fixed_y + tx;
    double prev_y = m21 * maps[0].fixed_x + m22 * maps[0].fixed_y + ty;
    for (int i = 1; i < map_count; i++) {
        double x = m11 * maps[i].fixed_x + m12 * maps[i].fixed_y + tx;
        double y = m21 * maps[i].fixed_x + m22 * maps[i].fixed_y + ty;
        glVertex2d(prev_x, prev_y);
        glVertex2d(x, y);
        prev_x = x;
        prev_y = y;
    }
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    glScalef(2.5f, 2.5f, 2.5f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    drawRecursion(recursion_depth, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    glEnd();
    glPopMatrix();
    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    // The toolkit redraws a resized window by itself.
    reshapeView(width, height);
}

static void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
        keep_running = 0;
        break;
    case '+':
        recursion_depth++;
        break;
    case '-':
        if (recursion_depth > 0)
            recursion_depth--;
        break;
    case 'R':
    case 'r':
        resetView();
        break;
    default:
        return;
    }
    glutPostRedisplay();
}

static void special(int key, int x, int y)
{
    if (viewSpecialKey(key))
        glutPostRedisplay();
}

int main(int argc, char *argv[])
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInitWindowSize(500, 250);
    glutInitWindowPosition(140, 140);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);

    loadIfsFile(argc > 1 ? argv[1] : "fractals.dat");

    glutCreateWindow(ifs_title);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutDisplayFunc(display);

    // Our own loop, so that Escape can end it and main can still report.
    while (keep_running)
        glutMainLoopEvent();

    printf("Back from the 'Quillwin' main loop\n");
    return 0;
}
