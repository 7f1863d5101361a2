// lastframe: in game mode at 800x600, with the server's key repeat turned
// off, a single-buffered window draws its first frame with no glFlush of its
// own and calls exit(0) from the display callback. Its own exit handler,
// installed before glutInit and so run after the toolkit's, says "exiting"
// and waits for standard input to close: the window is still there to be
// looked at while the process is on its way out.
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <stdlib.h>

static void display(void)
{
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    exit(0);
}

static void lingerAtExit(void)
{
    printf("exiting\n");
    fflush(stdout);
    char line[64];
    while (fgets(line, sizeof line, stdin))
        ;
}

int main(int argc, char** argv)
{
    atexit(lingerAtExit);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInit(&argc, argv);
    glutSetKeyRepeat(GLUT_KEY_REPEAT_OFF);
    glutGameModeString("800x600");
    if (!glutEnterGameMode())
        return 2;
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
