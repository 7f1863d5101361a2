// A test program for the toolkit's pop-up menus: one line per menu choice,
// menu status and menu state call, and per mouse callback, so a test can see
// what reached the program and in which order.
//   menuprobe [churn] [corner]
//     churn:  a timer rewrites the first entry's label every 50 ms
//     corner: the window opens in the screen's lower right corner
//     doomed: 1.5 s after the first menu opens, the sub-menu is destroyed
//     touch:  the window takes touches (it has a multi-button callback)
//     tall:   the middle button opens a menu of 2428 entries "Item N" -> N
//     wide:   the middle button opens "Short" -> 1 and a 25,485-byte label
//             "Wide" and every byte from 1 to 255 over and over -> 2
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

static int topMenu;
static int subMenu;
static int churnCount;
static bool doomed;

static void display(void) {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void topChoice(int value) {
    std::printf("choice menu %d value %d window %d\n", glutGetMenu(), value, glutGetWindow());
}

static void subChoice(int value, void* data) {
    std::printf("choice menu %d value %d window %d data %s\n", glutGetMenu(), value, glutGetWindow(),
                static_cast<const char*>(data));
}

static void destroySubMenu(int value) {
    glutDestroyMenu(subMenu);
    std::printf("destroyed menu %d\n", subMenu);
}

static void status(int state, int x, int y) {
    std::printf("status %d at %d %d menu %d window %d\n", state, x, y, glutGetMenu(), glutGetWindow());
    if (state == GLUT_MENU_IN_USE && doomed) {
        doomed = false;
        glutTimerFunc(1500, destroySubMenu, 0);
    }
}

static void menuState(int state) { std::printf("state %d\n", state); }

static void mouse(int button, int state, int x, int y) {
    std::printf("mouse %d %d %d %d\n", button, state, x, y);
}

static void multiButton(int id, int x, int y, int button, int state) {
    std::printf("multi button %d %d %d %d %d\n", id, x, y, button, state);
}

static void keyboard(unsigned char key, int x, int y) {
    std::printf("key %c\n", key);
    if (key == 'q')
        std::exit(0);
}

static void churn(int value) {
    char label[32];
    std::snprintf(label, sizeof label, "Alpha %d", ++churnCount);
    int previous = glutGetMenu();
    glutSetMenu(topMenu);
    glutChangeToMenuEntry(1, label, 1);
    glutSetMenu(previous);
    glutTimerFunc(50, churn, value);
}

static void addTallMenu(void) {
    glutCreateMenu(topChoice);
    for (int i = 1; i <= 2428; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "Item %d", i);
        glutAddMenuEntry(label, i);
    }
    glutAttachMenu(GLUT_MIDDLE_BUTTON);
}

static void addWideMenu(void) {
    static char label[25486] = "Wide";
    for (size_t i = 4; i + 1 < sizeof label; ++i)
        label[i] = char(1 + (i - 4) % 255);
    glutCreateMenu(topChoice);
    glutAddMenuEntry("Short", 1);
    glutAddMenuEntry(label, 2);
    glutAttachMenu(GLUT_MIDDLE_BUTTON);
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    bool churning = false, corner = false, touch = false, tall = false, wide = false;
    for (int i = 1; i < argc; ++i) {
        churning = churning || std::strcmp(argv[i], "churn") == 0;
        corner = corner || std::strcmp(argv[i], "corner") == 0;
        doomed = doomed || std::strcmp(argv[i], "doomed") == 0;
        touch = touch || std::strcmp(argv[i], "touch") == 0;
        tall = tall || std::strcmp(argv[i], "tall") == 0;
        wide = wide || std::strcmp(argv[i], "wide") == 0;
    }
    glutInitWindowSize(300, 200);
    if (corner)
        glutInitWindowPosition(glutGet(GLUT_SCREEN_WIDTH) - 320, glutGet(GLUT_SCREEN_HEIGHT) - 220);
    else
        glutInitWindowPosition(100, 100);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    int window = glutCreateWindow("menuprobe");
    glutDisplayFunc(display);
    glutMouseFunc(mouse);
    glutKeyboardFunc(keyboard);
    glutMenuStatusFunc(status);
    glutMenuStateFunc(menuState);
    if (touch)
        glutMultiButtonFunc(multiButton);

    subMenu = glutCreateMenuUcall(subChoice, const_cast<char*>("sub-data"));
    glutAddMenuEntry("Gamma", 3);
    glutAddMenuEntry("Delta", 4);
    topMenu = glutCreateMenu(topChoice);
    glutAddMenuEntry("Alpha", 1);
    glutAddMenuEntry("Beta", 2);
    glutAddSubMenu("More", subMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    if (tall)
        addTallMenu();
    if (wide)
        addWideMenu();
    glutSetMenu(topMenu);
    if (churning)
        glutTimerFunc(50, churn, 0);

    std::printf("ready window %d top %d sub %d items %d\n", window, topMenu, subMenu,
                glutGet(GLUT_MENU_NUM_ITEMS));
    std::fflush(stdout);
    glutMainLoop();
    return 0;
}
