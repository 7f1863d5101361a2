// A test program for windows and subwindows: a top-level window holding a
// three-deep chain of subwindows and one more subwindow beside the chain,
// optionally a second top-level window. Every callback prints one line; the
// test drives the window calls through commands on standard input, one per
// line, each answered by "ok LINE" once done.
//   winprobe [toolkit options] [two] [replace]
//
//   1 (top-level, 320x240) -> 2 (240x180) -> 3 (160x120) -> 4 (80x60)
//   1 -> 5 (50x50, beside 2)            6 (top-level, with "two")
//
// Commands: hide ID, show ID, iconify ID, pop ID, push ID, full ID,
// leavefull ID, togglefull ID, cursor ID SHAPE, norepeat ID 0|1,
// reshape ID W H, move ID X Y, redisplay ID, destroy ID, query ID, overlay ID,
// create ID W H (a new subwindow of ID at 0,0). Keys: x destroys the window
// that got it, p its parent, r replaces a top-level window by a new one
// ("replaced OLD by NEW"). With "replace", closing a top-level window
// replaces it too. The right button opens a one-entry menu.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

static const float colours[8][3] = {{0, 0, 0},     {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                    {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
static char input[4096];
static size_t inputLength = 0;

static void display(void) {
    int id = glutGetWindow();
    std::printf("display %d %d %d\n", id, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    const float* c = colours[id & 7];
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void reshape(int w, int h) {
    std::printf("reshape %d %d %d\n", glutGetWindow(), w, h);
    glViewport(0, 0, w, h);
}

static void position(int x, int y) { std::printf("position %d %d %d\n", glutGetWindow(), x, y); }
static void status(int state) { std::printf("status %d %d\n", glutGetWindow(), state); }
static void visibility(int state) { std::printf("visibility %d %d\n", glutGetWindow(), state); }
static void entry(int state) { std::printf("entry %d %d mods %d\n", glutGetWindow(), state, glutGetModifiers()); }
static bool replaceOnClose = false;
static void registerCallbacks(void);

// Destroys the current top-level window and opens another in its stead.
static void replaceWindow(void) {
    int old = glutGetWindow();
    glutDestroyWindow(old);
    int now = glutCreateWindow("winprobe replacement");
    registerCallbacks();
    std::printf("replaced %d by %d\n", old, now);
}

static void closed(void) {
    std::printf("close %d\n", glutGetWindow());
    if (replaceOnClose)
        replaceWindow();
}

static void keyboard(unsigned char key, int x, int y) {
    int id = glutGetWindow();
    std::printf("key %d %d at %d %d mods %d\n", id, key, x, y, glutGetModifiers());
    if (key == 'x')
        glutDestroyWindow(id);
    else if (key == 'p' && glutGet(GLUT_WINDOW_PARENT))
        glutDestroyWindow(glutGet(GLUT_WINDOW_PARENT));
    else if (key == 'r' && !glutGet(GLUT_WINDOW_PARENT))
        replaceWindow();
}

static void menuChosen(int value) { std::printf("menu %d %d\n", glutGetWindow(), value); }
static int menu;

static void keyboardUp(unsigned char key, int, int) { std::printf("keyup %d %d\n", glutGetWindow(), key); }

static void mouse(int button, int state, int x, int y) {
    std::printf("mouse %d %d %d at %d %d mods %d\n", glutGetWindow(), button, state, x, y, glutGetModifiers());
}

static void motion(int x, int y) { std::printf("motion %d %d %d mods %d\n", glutGetWindow(), x, y, glutGetModifiers()); }

static void passive(int x, int y) {
    std::printf("passive %d %d %d mods %d\n", glutGetWindow(), x, y, glutGetModifiers());
}

static void registerCallbacks(void) {
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutPositionFunc(position);
    glutWindowStatusFunc(status);
    glutVisibilityFunc(visibility);
    glutEntryFunc(entry);
    glutCloseFunc(closed);
    glutKeyboardFunc(keyboard);
    glutKeyboardUpFunc(keyboardUp);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutPassiveMotionFunc(passive);
    glutSetMenu(menu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

static int subWindow(int parent, int x, int y, int w, int h) {
    int id = glutCreateSubWindow(parent, x, y, w, h);
    registerCallbacks();
    return id;
}

static void query(int id) {
    std::printf("query %d at %d %d size %d %d cursor %d full %d norepeat %d frame %d %d parent %d children %d\n", id,
                glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y), glutGet(GLUT_WINDOW_WIDTH),
                glutGet(GLUT_WINDOW_HEIGHT), glutGet(GLUT_WINDOW_CURSOR), glutGet(GLUT_FULL_SCREEN),
                glutDeviceGet(GLUT_DEVICE_IGNORE_KEY_REPEAT), glutGet(GLUT_WINDOW_BORDER_WIDTH),
                glutGet(GLUT_WINDOW_HEADER_HEIGHT), glutGet(GLUT_WINDOW_PARENT), glutGet(GLUT_WINDOW_NUM_CHILDREN));
}

// There are no overlays: asking for one is a warning, the rest does nothing.
static void overlay(void) {
    glutEstablishOverlay();
    glutUseLayer(GLUT_NORMAL);
    glutShowOverlay();
    glutPostOverlayRedisplay();
    glutHideOverlay();
    glutRemoveOverlay();
    std::printf("overlay possible %d has %d layer normal %d\n", glutLayerGet(GLUT_OVERLAY_POSSIBLE),
                glutLayerGet(GLUT_HAS_OVERLAY), glutLayerGet(GLUT_LAYER_IN_USE) == GLUT_NORMAL);
}

static void command(const char* line) {
    char name[32] = "";
    int id = 0, a = 0, b = 0;
    int n = std::sscanf(line, "%31s %d %d %d", name, &id, &a, &b);
    if (n < 2) {
        std::printf("bad %s\n", line);
        return;
    }
    if (std::strcmp(name, "destroy") == 0) {
        glutDestroyWindow(id);
    } else if (std::strcmp(name, "create") == 0) {
        std::printf("created %d\n", subWindow(id, 0, 0, a, b));
    } else {
        glutSetWindow(id);
        if (glutGetWindow() != id) {
            // already warned about
        } else if (std::strcmp(name, "hide") == 0) glutHideWindow();
        else if (std::strcmp(name, "show") == 0) glutShowWindow();
        else if (std::strcmp(name, "iconify") == 0) glutIconifyWindow();
        else if (std::strcmp(name, "pop") == 0) glutPopWindow();
        else if (std::strcmp(name, "push") == 0) glutPushWindow();
        else if (std::strcmp(name, "full") == 0) glutFullScreen();
        else if (std::strcmp(name, "leavefull") == 0) glutLeaveFullScreen();
        else if (std::strcmp(name, "togglefull") == 0) glutFullScreenToggle();
        else if (std::strcmp(name, "cursor") == 0) glutSetCursor(a);
        else if (std::strcmp(name, "norepeat") == 0) glutIgnoreKeyRepeat(a);
        else if (std::strcmp(name, "reshape") == 0) glutReshapeWindow(a, b);
        else if (std::strcmp(name, "move") == 0) glutPositionWindow(a, b);
        else if (std::strcmp(name, "redisplay") == 0) glutPostRedisplay();
        else if (std::strcmp(name, "query") == 0) query(id);
        else if (std::strcmp(name, "overlay") == 0) overlay();
        else std::printf("bad %s\n", line);
    }
    std::printf("ok %s\n", line);
}

// Commands arrive on a non-blocking standard input, read on a short timer.
static void readCommands(int) {
    ssize_t got;
    while (inputLength < sizeof input - 1 &&
           (got = read(0, input + inputLength, sizeof input - 1 - inputLength)) > 0)
        inputLength += size_t(got);
    char* end;
    while ((end = static_cast<char*>(std::memchr(input, '\n', inputLength))) != nullptr) {
        *end = '\0';
        command(input);
        size_t used = size_t(end - input) + 1;
        std::memmove(input, end + 1, inputLength - used);
        inputLength -= used;
    }
    if (inputLength == sizeof input - 1)
        inputLength = 0;  // a line too long for any command
    glutTimerFunc(10, readCommands, 0);
}

int main(int argc, char** argv) {
    glutInitWindowSize(320, 240);
    glutInitWindowPosition(40, 40);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);
    fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);

    menu = glutCreateMenu(menuChosen);
    glutAddMenuEntry("one", 1);
    int top = glutCreateWindow("winprobe 1");
    registerCallbacks();
    int chain = subWindow(top, 10, 10, 240, 180);
    chain = subWindow(chain, 10, 10, 160, 120);
    subWindow(chain, 10, 10, 80, 60);
    subWindow(top, 260, 10, 50, 50);
    bool two = false;
    for (int i = 1; i < argc; ++i) {
        two = two || std::strcmp(argv[i], "two") == 0;
        replaceOnClose = replaceOnClose || std::strcmp(argv[i], "replace") == 0;
    }
    if (two) {
        glutInitWindowPosition(420, 40);
        glutInitWindowSize(200, 150);
        glutCreateWindow("winprobe 6");
        registerCallbacks();
    }
    glutTimerFunc(10, readCommands, 0);
    std::printf("ready\n");
    glutMainLoop();
    std::printf("loop returned\n");
    return 0;
}
