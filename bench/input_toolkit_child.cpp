// bench_input's toolkit side: key callbacks on one window.
#include <quillwin/quillwin.h>

#include <string.h>

#include "input_child.h"

static InputTally tally;

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void keyDown(unsigned char key, int x, int y) { inputKey(&tally, key, true); }
static void keyUp(unsigned char key, int x, int y) { inputKey(&tally, key, false); }

int main(int argc, char **argv)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(INPUT_WIDTH, INPUT_HEIGHT);
    // The display mode and window size are set before this call so that a -geometry option on the
    // command line can still override the size.
    glutInit(&argc, argv);
    // Tested after glutInit, which takes its own options out of argv.
    tally.throughput = argc > 1 && strcmp(argv[1], "throughput") == 0;
    glutCreateWindow("bench input toolkit");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyDown);
    glutKeyboardUpFunc(keyUp);
    glutMainLoop();
    return 0;
}
