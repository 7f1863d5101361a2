// A test program for the toolkit's own behaviour: it prints one line per
// callback so a test can check order and arguments.
//   loopprobe [toolkit options] [exit|return|continue] [windows] [glerror|norepeat|single]
// "single": single-buffered windows whose display callback never flushes.
// Keys: q leaves the loop; L asks for sizes and positions past the limits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

// Opens up to seven windows and prints the events the toolkit delivers to them. main sets
// defaults, lets glutInit take its own options, reads the remaining words by position, creates the
// windows and enters the loop; from then on the callbacks do the work. They learn which window
// they serve from glutGetWindow and share just the display counters and two flags, which main sets
// before the loop starts.
static int displays[8];
static bool makeGlError = false;
static bool singleBuffered = false;

static void reshape(int w, int h) {
    std::printf("reshape %d %d %d\n", glutGetWindow(), w, h);
    glViewport(0, 0, w, h);
}

static void display(void) {
    int id = glutGetWindow();
    // The counter limits this line to a window's first display, since the number of repaints can
    // vary. The mask keeps the index within the eight slots: id 3 uses slot 3, and id 9 would
    // share slot 1.
    if (displays[id & 7]++ == 0)
        std::printf("display %d %d %d at %d %d frame %d %d\n", id, glutGet(GLUT_WINDOW_WIDTH),
                    glutGet(GLUT_WINDOW_HEIGHT), glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y),
                    glutGet(GLUT_WINDOW_BORDER_WIDTH), glutGet(GLUT_WINDOW_HEADER_HEIGHT));
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (makeGlError)
        glEnable(0x7FFF);  // not a capability: GL_INVALID_ENUM
    if (!singleBuffered)
        glutSwapBuffers();
}

static void keyboard(unsigned char key, int x, int y) {
    std::printf("key %d %d mods %d\n", glutGetWindow(), key, glutGetModifiers());
    if (key == 'q')
        glutLeaveMainLoop();
    if (key == 'L') {
        // Past what a window can be: each call is warned about and ignored.
        glutReshapeWindow(65536, 100);
        glutPositionWindow(40000, 0);
        glutInitWindowSize(32767, 32767);
        glutInitWindowPosition(0, -2147483647);
        std::printf("limits tried\n");
    }
}

static void keyboardUp(unsigned char key, int x, int y) { std::printf("keyup %d %d\n", glutGetWindow(), key); }

static void special(int key, int x, int y) {
    std::printf("special %d %d mods %d\n", glutGetWindow(), key, glutGetModifiers());
}

static void mouse(int button, int state, int x, int y) {
    std::printf("mouse %d %d %d %d %d\n", glutGetWindow(), button, state, x, y);
}

static void wheel(int wheelNumber, int direction, int x, int y) {
    std::printf("wheel %d %d %d\n", glutGetWindow(), wheelNumber, direction);
}

static void spaceballMotion(int x, int y, int z) {
    std::printf("spaceball motion %d %d %d %d mods %d\n", glutGetWindow(), x, y, z, glutGetModifiers());
}

static void spaceballButton(int button, int state) {
    std::printf("spaceball button %d %d %d\n", glutGetWindow(), button, state);
}

static void closed(void) { std::printf("close %d\n", glutGetWindow()); }

static void timer(int value) {
    std::printf("timer %d window %d\n", value, glutGetWindow());
}

int main(int argc, char** argv) {
    glutInitWindowSize(200, 150);
    glutInitWindowPosition(40, 30);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);
    int action = GLUT_ACTION_EXIT;
    // glutInit has already removed the options it recognised, so argv[1] is the program's own
    // first word. A missing or different word leaves the exit action in place.
    if (argc > 1 && std::strcmp(argv[1], "return") == 0)
        action = GLUT_ACTION_GLUTMAINLOOP_RETURNS;
    if (argc > 1 && std::strcmp(argv[1], "continue") == 0)
        action = GLUT_ACTION_CONTINUE_EXECUTION;
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, action);
    std::printf("frame before %d %d\n", glutGet(GLUT_WINDOW_BORDER_WIDTH), glutGet(GLUT_WINDOW_HEADER_HEIGHT));
    // The third word can be given only after an action and a count, and it holds one choice, so
    // glerror, norepeat and single exclude one another. atoi yields 0 for text that is not a
    // number, and then no window is created.
    int windows = argc > 2 ? std::atoi(argv[2]) : 1;
    makeGlError = argc > 3 && std::strcmp(argv[3], "glerror") == 0;
    singleBuffered = argc > 3 && std::strcmp(argv[3], "single") == 0;
    // The mode applies to windows created afterwards, so it must be replaced before the loop
    // below.
    if (singleBuffered)
        glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    for (int i = 1; i <= windows && i < 8; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "loopprobe %d", i);
        glutCreateWindow(title);
        glutIgnoreKeyRepeat(argc > 3 && std::strcmp(argv[3], "norepeat") == 0);
        glutReshapeFunc(reshape);
        glutDisplayFunc(display);
        glutKeyboardFunc(keyboard);
        glutKeyboardUpFunc(keyboardUp);
        glutSpecialFunc(special);
        glutMouseFunc(mouse);
        glutMouseWheelFunc(wheel);
        glutCloseFunc(closed);
        glutSpaceballMotionFunc(spaceballMotion);
        if (i == 2)
            glutSpaceballButtonFunc(spaceballButton);  // only the second window
        // Places the next window, not this one: window 2 is asked for at x = 300 and window 3 at x
        // = 560, 60 pixels clear of a neighbour 200 wide.
        glutInitWindowPosition(40 + 260 * i, 30);
    }
    glutSetWindow(1);
    // Registered as 3, 1, 2 but due as 1, 2, 3, so the output shows whether delay or registration
    // decides the order.
    glutTimerFunc(300, timer, 3);
    glutTimerFunc(100, timer, 1);
    glutTimerFunc(200, timer, 2);
    std::printf("ready %d\n", glutGet(GLUT_ACTION_ON_WINDOW_CLOSE));
    glutMainLoop();
    // Appears only if glutMainLoop hands control back; its absence shows that the process ended
    // inside the loop.
    std::printf("loop returned\n");
    return 0;
}
