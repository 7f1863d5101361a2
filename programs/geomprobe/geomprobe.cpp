// geomprobe: moves, resizes, hides, iconifies, re-titles and re-cursors a
// window and a child window on single keys, and reports the geometry the
// toolkit gives for them.
#include <cstdio>

#include <GL/glu.h>
#include <quillwin/quillwin.h>

// One set of callbacks serves both the main window and its child, and each callback asks for the
// current window to learn which of the two it is handling. Keys change position, size, visibility,
// titles and cursors, while a repeating timer prints the current window's geometry. The child's id
// and its two offset flags are shared state: key handlers set them, and the main window's reshape
// reads them to lay the child out again. Most toolkit calls here act on the current window, so
// handlers select a window before changing it.
static int mainWindow = 0;
// Holds -1 while no child is open; keyboard, reshape and openChild's caller depend on that value.
static int childWindow = -1;
// Nonzero while the child sits 50 pixels off its proportional place, so that reshape can put the
// same offset back.
static unsigned char childMoved = 0;
static unsigned char childGrown = 0;

static int isMain(int window) { return window == mainWindow; }

static void display(void)
{
    // Both windows draw through here. The child also asks for a redraw of the main window, and
    // each window finally asks for its own next one, so drawing never waits for an event.
    int window = glutGetWindow();
    if (isMain(window)) {
        glClearColor(0.2f, 0, 0, 0);
        glColor3f(1, 1, 1);
    } else {
        glClearColor(0, 0.2f, 0, 0);
        glColor3f(0.5f, 0.5f, 0.5f);
        glutPostWindowRedisplay(mainWindow);
    }
    glClear(GL_COLOR_BUFFER_BIT);

    double width = glutGet(GLUT_WINDOW_WIDTH);
    double height = glutGet(GLUT_WINDOW_HEIGHT);
    glBegin(GL_QUADS);
    // Coordinates are pixels because reshape sets the projection to the window's size: in a
    // 200x200 window the quad runs from 50 to 150 on both axes.
    glVertex2d(0.25 * width, 0.75 * height);
    glVertex2d(0.75 * width, 0.75 * height);
    glVertex2d(0.75 * width, 0.25 * height);
    glVertex2d(0.25 * width, 0.25 * height);
    glEnd();

    if (isMain(window)) {
        GLint viewport[4];
        glColor3f(1, 1, 0);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // With y growing upward, the viewport height less the font height puts the baseline one
        // text line below the top edge.
        glRasterPos2i(2, viewport[3] - glutBitmapHeight(GLUT_BITMAP_9_BY_15) + 3);
        glutBitmapString(GLUT_BITMAP_9_BY_15, (const unsigned char *)"press f/r/m/d/c/i/h/p");
    }

    glutSwapBuffers();
    glutPostWindowRedisplay(window);
}

static void reshape(int width, int height)
{
    int window = glutGetWindow();
    printf("reshape %s, client area: %dx%d\n", isMain(window) ? "main" : "child", width, height);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);

    // Keeps the child in proportion to its parent. A 200x200 main window gives a 60x60 child at
    // (70,70); with both flags set it becomes 110x110 at (120,120).
    if (isMain(window) && childWindow != -1) {
        int x = (int)(0.35 * width), y = (int)(0.35 * height);
        int childWidth = (int)(0.3 * width), childHeight = (int)(0.3 * height);
        if (childMoved) {
            x += 50;
            y += 50;
        }
        if (childGrown) {
            childWidth += 50;
            childHeight += 50;
        }
        glutSetWindow(childWindow);
        glutPositionWindow(x, y);
        glutReshapeWindow(childWidth, childHeight);
        // The child had to be current for the two calls above; the main window is made current
        // again for whatever follows.
        glutSetWindow(mainWindow);
    }
}

static void position(int x, int y)
{
    printf("position, %s: (%d,%d)\n",
           isMain(glutGetWindow()) ? "top-left (non-client) of main" : "top-left of child relative to parent", x, y);
}

static void windowStatus(int state)
{
    printf("windowstatus (win %i): %i\n", glutGetWindow(), state);
}

static void geometryReport(int value)
{
    int window = glutGetWindow();
    int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    int border = glutGet(GLUT_WINDOW_BORDER_WIDTH), caption = glutGet(GLUT_WINDOW_HEADER_HEIGHT);
    if (isMain(window))
        printf("main  window %dx%d, top-left of client at: (%d,%d), of window at: (%d,%d)\n", width, height, x, y,
               x - border, y - caption);
    else
        printf("child window %dx%d, top-left of client at: (%d,%d), relative to parent\n", width, height, x, y);
    // A toolkit timer fires once, so each report arms the next one.
    glutTimerFunc(500, geometryReport, 0);
}

// Timer callback for the h key; the timer's value carries the id of the window that was hidden.
static void showAgain(int window)
{
    // The child may have been closed while hidden; showing whatever window
    // is current instead would bring back one hidden on purpose.
    if (window != mainWindow && window != childWindow)
        return;
    glutSetWindow(window);
    glutShowWindow();
}

static void retitle(int value)
{
    glutSetIconTitle("new icon title");
    glutSetWindowTitle("new test title");
}

// Works on the current window, so the caller selects the child first. The flag alternates the
// direction: a child at (70,70) goes to (120,120) and then back.
static void moveChild(void)
{
    int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
    if (!childMoved)
        glutPositionWindow(x + 50, y + 50);
    else
        glutPositionWindow(x - 50, y - 50);
    childMoved = !childMoved;
}

// Same scheme as moveChild, for the size; the d key runs both, and each keeps its own flag.
static void resizeChild(void)
{
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    if (!childGrown)
        glutReshapeWindow(width + 50, height + 50);
    else
        glutReshapeWindow(width - 50, height - 50);
    childGrown = !childGrown;
}

// Between (600, 300) and (300, 300) for the position, 600×300 and 300×300
// for the size, on the current window.
static void alternatePosition(void)
{
    // 400 lies between the two targets, so repeated calls alternate: from x = 150 the window goes
    // to 600, then 300, then 600.
    if (glutGet(GLUT_WINDOW_X) < 400)
        glutPositionWindow(600, 300);
    else
        glutPositionWindow(300, 300);
}

static void alternateSize(void)
{
    if (glutGet(GLUT_WINDOW_WIDTH) < 400)
        glutReshapeWindow(600, 300);
    else
        glutReshapeWindow(300, 300);
}

// The window's present cursor serves as the state, so no flag is kept; the chosen window stays
// current afterwards.
static void toggleCursor(int window, int shape, const char *changing, const char *reverting)
{
    glutSetWindow(window);
    if (glutGet(GLUT_WINDOW_CURSOR) == shape) {
        glutSetCursor(GLUT_CURSOR_RIGHT_ARROW);
        printf("%s", reverting);
    } else {
        glutSetCursor(shape);
        printf("%s", changing);
    }
}

// Declared early because openChild needs it, while its body needs keyboard, which in turn calls
// openChild.
static void registerCallbacks(void);

static void openChild(void)
{
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    printf("open child window\n");
    childWindow = glutCreateSubWindow(mainWindow, (int)(0.35 * width), (int)(0.35 * height), (int)(0.3 * width),
                                      (int)(0.3 * height));
    // Creating the subwindow made it current, so the callbacks attach to the child.
    registerCallbacks();
}

static void closeChild(void)
{
    printf("close child window\n");
    // The key may have arrived in the child, so the main window becomes current before the child
    // is destroyed.
    glutSetWindow(mainWindow);
    glutDestroyWindow(childWindow);
    childWindow = -1;
    // Clearing both flags lets the next child start at its plain proportional place and size.
    childMoved = 0;
    childGrown = 0;
}

static void keyboard(unsigned char key, int x, int y)
{
    // With a child open, a lower-case r, m, d, h or p addresses the child and the capital takes
    // the other branch; f, c and i ignore the distinction.
    int childCase = childWindow != -1 && key >= 'a' && key <= 'z';
    switch (key) {
    case 'f':
    case 'F':
        printf("main window toggle fullscreen\n");
        glutFullScreenToggle();
        break;
    case 'r':
    case 'R':
        if (childCase) {
            glutSetWindow(childWindow);
            printf("child window resize\n");
            resizeChild();
        } else {
            glutSetWindow(mainWindow);
            printf("main window resize\n");
            alternateSize();
        }
        break;
    case 'm':
    case 'M':
        if (childCase) {
            glutSetWindow(childWindow);
            moveChild();
        } else {
            glutSetWindow(mainWindow);
            printf("main window position\n");
            alternatePosition();
        }
        break;
    case 'd':
    case 'D':
        if (childCase) {
            glutSetWindow(childWindow);
            moveChild();
            resizeChild();
        } else {
            alternatePosition();
            alternateSize();
        }
        break;
    case 'c':
    case 'C':
        if (childWindow == -1)
            openChild();
        else
            closeChild();
        break;
    case 'i':
    case 'I':
        glutIconifyWindow();
        glutTimerFunc(1500, retitle, 0);
        break;
    case 'h':
    case 'H':
        if (childCase) {
            glutSetWindow(childWindow);
            // The id travels with the timer because another window may be current two seconds
            // later.
            glutTimerFunc(2000, showAgain, childWindow);
        } else {
            glutSetWindow(mainWindow);
            glutTimerFunc(2000, showAgain, mainWindow);
        }
        glutHideWindow();
        break;
    case 'p':
    case 'P':
        if (childCase)
            toggleCursor(childWindow, GLUT_CURSOR_TOP_SIDE, "changing child window cursor\n",
                         "reverting child window cursor\n");
        else
            toggleCursor(mainWindow, GLUT_CURSOR_CYCLE, "changing main window cursor\n",
                         "reverting main window cursor\n");
        break;
    case 27:
        // Makes glutMainLoop return, so main can still print its last line.
        glutLeaveMainLoop();
        break;
    default:
        break;
    }
}

// Callbacks belong to the window that is current, so this runs once after each window is created.
static void registerCallbacks(void)
{
    glutKeyboardFunc(keyboard);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutPositionFunc(position);
    glutWindowStatusFunc(windowStatus);
}

int main(int argc, char **argv)
{
    // Reports reach a pipe as they happen, not when a buffer fills.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    // Closing the window then ends the loop instead of the process, and control comes back to
    // main.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    printf("default window style border: %dpx, caption: %dpx\n", glutGet(GLUT_WINDOW_BORDER_WIDTH),
           glutGet(GLUT_WINDOW_HEADER_HEIGHT));

    glutInitWindowPosition(150, 250);
    glutInitWindowSize(200, 200);
    mainWindow = glutCreateWindow("test");
    glutSetIconTitle("test icon title");
    printf("main window id: %d\n", mainWindow);

    registerCallbacks();
    glutTimerFunc(300, geometryReport, 0);

    glutMainLoop();

    printf("glutMainLoop returned\n");
    return 0;
}
