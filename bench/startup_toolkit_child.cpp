// bench_startup's toolkit side: a single-buffered 500x250 window, one clear
// and flush, reported once glFinish returns.
#include <quillwin/quillwin.h>

#include <stdlib.h>

#include "startup_child.h"

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glFinish();
    reportFirstFrame();
    exit(0);
}

int main(int argc, char **argv)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(STARTUP_WIDTH, STARTUP_HEIGHT);
    glutInit(&argc, argv);
    glutCreateWindow("startup toolkit");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
