// A test program that keeps the loop as busy as a program can: it must still
// hear its keys.
//   stormprobe timers     10000 zero-delay timers, each re-arming itself
//   stormprobe redisplay  a display callback that asks for the next frame at once
#include <cstdio>
#include <cstring>

#include <quillwin/quillwin.h>

static const int TIMERS = 10000;
static bool redisplayStorm = false;
static long ticks = 0;
static long frames = 0;

static void tick(int value) {
    ++ticks;
    glutTimerFunc(0, tick, value);
}

static void display(void) {
    ++frames;
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    if (redisplayStorm)
        glutPostRedisplay();
}

static void keyboard(unsigned char key, int x, int y) {
    // Enough work must have been done by then for the storm to be real.
    std::printf("key %d ticks %s frames %s\n", key, ticks > TIMERS ? "many" : "few",
                frames > 10 ? "many" : "few");
    std::fflush(stdout);
    if (key == 'q')
        glutLeaveMainLoop();
}

int main(int argc, char** argv) {
    glutInitWindowSize(200, 150);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);
    redisplayStorm = argc > 1 && std::strcmp(argv[1], "redisplay") == 0;
    glutCreateWindow("stormprobe");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    if (argc > 1 && std::strcmp(argv[1], "timers") == 0)
        for (int i = 0; i < TIMERS; ++i)
            glutTimerFunc(0, tick, i);
    std::printf("ready\n");
    std::fflush(stdout);
    glutMainLoop();
    return 0;
}
