// A test program for joystick polling: it prints each reading with the
// window it came to and the time, so a test can check intervals and counts.
//   joyprobe [toolkit options] INTERVAL [INTERVAL2]
// INTERVAL2 opens a second window polled at that interval. Keys: f forces a
// reading of the window, m prints a mark, q quits. A timer prints "tick" at
// 300 ms.
#include <cstdio>
#include <cstdlib>

#include <quillwin/quillwin.h>

static void display(void) {
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void joystick(unsigned int buttons, int x, int y, int z) {
    std::printf("reading %d %u %d %d %d at %d\n", glutGetWindow(), buttons, x, y, z, glutGet(GLUT_ELAPSED_TIME));
}

static void keyboard(unsigned char key, int x, int y) {
    if (key == 'f')
        glutForceJoystickFunc();
    else if (key == 'm')
        std::printf("mark\n");
    else if (key == 'q')
        std::exit(0);
}

static void tick(int value) { std::printf("tick\n"); }

static void openWindow(const char* title, int interval) {
    glutCreateWindow(title);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutJoystickFunc(joystick, interval);
}

int main(int argc, char** argv) {
    glutInitWindowSize(160, 120);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: joyprobe [options] INTERVAL [INTERVAL2]\n");
        return 2;
    }
    openWindow("joyprobe 1", std::atoi(argv[1]));
    std::printf("has %d axes %d buttons %d owns %d poll %d device %d %d %d\n", glutGet(GLUT_HAS_JOYSTICK),
                glutGet(GLUT_JOYSTICK_AXES), glutGet(GLUT_JOYSTICK_BUTTONS), glutGet(GLUT_OWNS_JOYSTICK),
                glutGet(GLUT_JOYSTICK_POLL_RATE), glutDeviceGet(GLUT_HAS_JOYSTICK),
                glutDeviceGet(GLUT_JOYSTICK_AXES), glutDeviceGet(GLUT_JOYSTICK_BUTTONS));
    if (argc > 2) {
        glutInitWindowPosition(300, 40);
        openWindow("joyprobe 2", std::atoi(argv[2]));
    }
    glutTimerFunc(300, tick, 0);
    glutMainLoop();
    return 0;
}
