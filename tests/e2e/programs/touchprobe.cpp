// A test program for touch, tablet, dial and button-box delivery: two
// top-level windows, and in the first a subwindow that takes touches and one
// that does not. Every callback prints one line naming its window.
// Button-box button 9 replaces the touch-taking subwindow with a new one in
// the same place (which gets the same id).
//   touchprobe [toolkit options]
#include <cstdio>

#include <quillwin/quillwin.h>

static void display(void) {
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void multiButton(int id, int x, int y, int button, int state) {
    std::printf("multi button %d %d %d %d %d %d\n", glutGetWindow(), id, x, y, button, state);
}

static void multiMotion(int id, int x, int y) { std::printf("multi motion %d %d %d %d\n", glutGetWindow(), id, x, y); }

static void mouse(int button, int state, int x, int y) {
    std::printf("mouse %d %d %d %d %d\n", glutGetWindow(), button, state, x, y);
}

static void tabletMotion(int x, int y) { std::printf("tablet motion %d %d %d\n", glutGetWindow(), x, y); }

static void tabletButton(int button, int state, int x, int y) {
    std::printf("tablet button %d %d %d %d %d\n", glutGetWindow(), button, state, x, y);
}

static void dials(int dial, int value) { std::printf("dial %d %d %d\n", glutGetWindow(), dial, value); }

static int first, touchSub;
static bool touchSubShown;

// Says when the subwindow is up: it draws once it is shown.
static void displayTouchSub(void) {
    if (!touchSubShown) {
        touchSubShown = true;
        std::printf("shown %d\n", glutGetWindow());
    }
    display();
}

static void createTouchSub(void) {
    touchSub = glutCreateSubWindow(first, 150, 0, 150, 100);
    touchSubShown = false;
    glutDisplayFunc(displayTouchSub);
    glutMultiMotionFunc(multiMotion);
    glutMultiButtonFunc(multiButton);
}

static void buttonBox(int button, int state) {
    std::printf("buttonbox %d %d %d\n", glutGetWindow(), button, state);
    if (button == 9 && state == GLUT_DOWN) {
        glutDestroyWindow(touchSub);
        createTouchSub();
        std::printf("replaced subwindow %d\n", touchSub);
    }
}

static void keyboard(unsigned char key, int x, int y) { std::printf("key %d %d\n", glutGetWindow(), key); }

static void registerDevices(void) {
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutTabletMotionFunc(tabletMotion);
    glutTabletButtonFunc(tabletButton);
    glutDialsFunc(dials);
    glutButtonBoxFunc(buttonBox);
}

int main(int argc, char** argv) {
    glutInitWindowSize(300, 200);
    glutInitWindowPosition(40, 30);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);
    first = glutCreateWindow("touchprobe 1");
    registerDevices();
    glutMultiButtonFunc(multiButton);
    glutMultiMotionFunc(multiMotion);
    glutInitWindowPosition(400, 30);
    glutCreateWindow("touchprobe 2");
    registerDevices();
    glutMultiButtonFunc(multiButton);
    // Right half of the top of the first window: takes touches itself.
    createTouchSub();
    // Left half of the bottom: no touch callbacks, so its parent gets them.
    glutCreateSubWindow(first, 0, 100, 150, 100);
    glutDisplayFunc(display);
    glutMouseFunc(mouse);
    std::printf("ready tablet %d %d dials %d %d buttons %d\n", glutDeviceGet(GLUT_HAS_TABLET),
                glutDeviceGet(GLUT_NUM_TABLET_BUTTONS), glutDeviceGet(GLUT_HAS_DIAL_AND_BUTTON_BOX),
                glutDeviceGet(GLUT_NUM_DIALS), glutDeviceGet(GLUT_NUM_BUTTON_BOX_BUTTONS));
    glutMainLoop();
    return 0;
}
