// indexprobe: colour-index windows seen through the public calls. Prints
// the window queries and colour-map reads, then draws: in an index window
// unlit rectangles in two indexes on a clear index; in a second index window
// that copied the map, the clear index alone; in an RGBA window a lit
// rectangle whose material goes straight to GL.
#include <quillwin/quillwin.h>

#include <math.h>
#include <stdio.h>

static int indexWindow, copyWindow, rgbaWindow;

static void drawIndexed(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glIndexi(2);
    glRectf(-0.9f, -0.8f, -0.05f, 0.8f);
    glIndexf(259.75f);  // integer part modulo 256: entry 3
    glRectf(0.05f, -0.8f, 0.9f, 0.8f);
    glutSwapBuffers();
}

static void drawCopy(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void drawRgba(void)
{
    static const GLfloat red[4] = {1, 0, 0, 1};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
    glNormal3f(0, 0, 1);
    glRectf(-0.8f, -0.8f, 0.8f, 0.8f);
    glDisable(GL_LIGHTING);
    glutSwapBuffers();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_INDEX | GLUT_DOUBLE);
    glutInitWindowSize(200, 100);
    printf("possible %d\n", glutGet(GLUT_DISPLAY_MODE_POSSIBLE));

    glutInitWindowPosition(20, 20);
    indexWindow = glutCreateWindow("indexprobe index");
    glutDisplayFunc(drawIndexed);
    printf("rgba %d buffer %d colormap %d\n", glutGet(GLUT_WINDOW_RGBA), glutGet(GLUT_WINDOW_BUFFER_SIZE),
           glutGet(GLUT_WINDOW_COLORMAP_SIZE));
    printf("black at first %g %g %g\n", glutGetColor(200, 0), glutGetColor(200, 1), glutGetColor(200, 2));
    glutSetColor(256, 1, 1, 1);
    glutSetColor(-1, 1, 1, 1);
    glutSetColor(1, 2.0f, -1.0f, NAN);
    printf("clamped %g %g %g\n", glutGetColor(1, GLUT_RED), glutGetColor(1, GLUT_GREEN), glutGetColor(1, GLUT_BLUE));
    printf("bad reads %g %g\n", glutGetColor(1, 3), glutGetColor(256, 0));
    glutSetColor(2, 0, 1, 0);
    glutSetColor(3, 0, 0, 1);
    glutSetColor(7, 1, 1, 0);
    glClearIndex(7);

    glutInitWindowPosition(20, 200);
    copyWindow = glutCreateWindow("indexprobe copy");
    glutDisplayFunc(drawCopy);
    glutCopyColormap(indexWindow);
    glClearIndex(2);
    printf("copied %g\n", glutGetColor(7, GLUT_GREEN));

    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowPosition(300, 20);
    rgbaWindow = glutCreateWindow("indexprobe rgba");
    glutDisplayFunc(drawRgba);
    printf("rgba window %d colormap %d\n", glutGet(GLUT_WINDOW_RGBA), glutGet(GLUT_WINDOW_COLORMAP_SIZE));
    glutSetColor(1, 1, 1, 1);
    fflush(stdout);
    glutMainLoop();
    return 0;
}
