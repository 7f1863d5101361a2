// A test program for the end of the event loop: an idle callback and a
// timer that keep posting redisplays, as animated programs do.
//   idleprobe [continue|return] [event]
// continue / return: the window-close action (default continue).
// event: run its own loop around glutMainLoopEvent instead of glutMainLoop.
// 'q' leaves the loop. Prints "idle after leave" if the idle callback runs
// in the pass that asked to leave, and "returned" when the loop is over.
#include <cstdio>
#include <cstring>

#include <quillwin/quillwin.h>

static bool closed = false;
static bool left = false;
static int displays = 0;

static void display(void) {
    if (displays++ == 0) {
        std::printf("display\n");
        std::fflush(stdout);
    }
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void idle(void) {
    if (left)
        std::printf("idle after leave\n");
    glutPostRedisplay();
}

static void tick(int value) {
    glutPostRedisplay();
    glutTimerFunc(1, tick, value);
}

static void keyboard(unsigned char key, int, int) {
    if (key == 'q') {
        left = true;
        glutLeaveMainLoop();
    }
}

static void close(void) {
    closed = true;
    std::printf("close\n");
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    bool ownLoop = false;
    int action = GLUT_ACTION_CONTINUE_EXECUTION;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "return") == 0)
            action = GLUT_ACTION_GLUTMAINLOOP_RETURNS;
        if (std::strcmp(argv[i], "event") == 0)
            ownLoop = true;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(120, 90);
    glutCreateWindow("idleprobe");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, action);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutCloseFunc(close);
    glutIdleFunc(idle);
    glutTimerFunc(1, tick, 0);
    if (ownLoop) {
        while (!closed && !left)
            glutMainLoopEvent();
    } else {
        glutMainLoop();
    }
    std::printf("returned\n");
    return 0;
}
