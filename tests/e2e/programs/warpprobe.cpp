// A test program for glutWarpPointer: a 300x200 window at 100,100 holding a
// 100x80 subwindow at 150,100. Both print their entry, motion, passive
// motion and mouse callbacks. Keys: w warps to 200,140 of the window (inside
// the subwindow), o to -50,20 (outside every window), q ends. A left press
// warps to 200,140 as well.
#include <cstdio>
#include <cstdlib>

#include <quillwin/quillwin.h>

static int mainWindow = 0;
static int drawn = 0;

static void display(void) {
    glClearColor(glutGetWindow() == mainWindow ? 0.2f : 0.8f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    if (++drawn == 2)
        std::printf("ready\n");
}

static void entry(int state) { std::printf("entry %d %d\n", glutGetWindow(), state); }
static void motion(int x, int y) { std::printf("motion %d %d %d\n", glutGetWindow(), x, y); }
static void passive(int x, int y) { std::printf("passive %d %d %d\n", glutGetWindow(), x, y); }

static void warpInMain(int x, int y) {
    glutSetWindow(mainWindow);
    glutWarpPointer(x, y);
    std::printf("warped to %d %d\n", x, y);
}

static void mouse(int button, int state, int x, int y) {
    std::printf("mouse %d %d %d %d %d\n", glutGetWindow(), button, state, x, y);
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN)
        warpInMain(200, 140);
}

static void keyboard(unsigned char key, int, int) {
    if (key == 'w')
        warpInMain(200, 140);
    else if (key == 'o')
        warpInMain(-50, 20);
    else if (key == 'q')
        std::exit(0);
}

static void registerCallbacks(void) {
    glutDisplayFunc(display);
    glutEntryFunc(entry);
    glutMotionFunc(motion);
    glutPassiveMotionFunc(passive);
    glutMouseFunc(mouse);
    glutKeyboardFunc(keyboard);
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(300, 200);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    mainWindow = glutCreateWindow("warpprobe");
    registerCallbacks();
    glutCreateSubWindow(mainWindow, 150, 100, 100, 80);
    registerCallbacks();
    glutMainLoop();
    return 0;
}
