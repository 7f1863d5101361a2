// panestack: a top-level window with two subwindows side by side, the right
// one holding a third; each shows its identifier and the keys typed over it.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

// Typed characters a window can hold; each buffer has one more byte for the terminator.
enum { STRING_LENGTH = 16 };

static int mainWindow = 0;
// Indexed directly by window identifier. The display and keyboard callbacks use it without a null
// test, so main must fill it before entering the main loop.
static char **windowStrings = NULL;
static char textBuffer[256];

// Places text by character cell, counted from the top left of the current window. Modelview mode
// must be current on entry, and it is current again on return.
static void drawTextRowCol(int row, int column, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(textBuffer, sizeof textBuffer, format, arguments);
    va_end(arguments);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);

    int cellWidth = glutBitmapWidth(GLUT_BITMAP_9_BY_15, ' ');
    int cellHeight = glutBitmapHeight(GLUT_BITMAP_9_BY_15);
    // Raster y grows upwards, so rows are subtracted from the viewport height. With a cell 15
    // pixels high and a viewport of 236, row 1 lands at 236 - 45 = 191.
    glRasterPos2i(column * cellWidth, viewport[3] - cellHeight * (row + 2));
    glutBitmapString(GLUT_BITMAP_9_BY_15, (const unsigned char *)textBuffer);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

static void display(void)
{
    int window = glutGetWindow();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(0.1, 0.1, 0.4);

    if (window == mainWindow) {
        drawTextRowCol(2, 3, "Move The mouse into different windows");
        drawTextRowCol(3, 3, "pressing keys will add to the string");
        drawTextRowCol(5, 3, "Window: %d", window);
        drawTextRowCol(6, 3, "String: %s", windowStrings[window]);
    } else {
        drawTextRowCol(1, 3, "Window: %d", window);
        drawTextRowCol(2, 3, "String: %s", windowStrings[window]);
    }

    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void keyboard(unsigned char key, int x, int y)
{
    int window = glutGetWindow();

    if (key == 27 || key == 'Q' || key == 'q') {
        glutLeaveMainLoop();
    } else {
        char *text = windowStrings[window];
        size_t length = strlen(text);
        // The 17th key clears a full string and becomes its first character. Length is therefore
        // at most 15 when a key is stored, and the terminator goes no further than index 16, the
        // buffer's last byte.
        if (length == STRING_LENGTH) {
            text[0] = '\0';
            length = 0;
        }
        text[length] = (char)key;
        text[length + 1] = '\0';
    }
    glutPostRedisplay();
}

static void special(int key, int x, int y)
{
    glutPostRedisplay();
}

static void entry(int state)
{
    printf("Win: %d, state: %d\n", glutGetWindow(), state);
}

// GLUT ties these callbacks to the current window, so this has to run after each window is created
// and before the next one is.
static void registerCallbacks(void)
{
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutEntryFunc(entry);
}

int main(int argc, char **argv)
{
    // Entry lines reach a pipe as they happen, not when a buffer fills.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInitWindowSize(640, 480);
    glutInitWindowPosition(40, 40);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);

    glutCreateWindow("Quillwin Sub Windows");
    registerCallbacks();
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glClearColor(1, 1, 1, 1);
    mainWindow = glutGetWindow();

    // The two panes cover x from 4 to 318 and from 322 to 636, which leaves gaps of 4 pixels in
    // the 640-pixel parent.
    int leftWindow = glutCreateSubWindow(mainWindow, 4, 240, 314, 236);
    registerCallbacks();
    glClearColor(0.7f, 0.7f, 0.7f, 1);

    int rightWindow = glutCreateSubWindow(mainWindow, 322, 240, 314, 236);
    registerCallbacks();
    glClearColor(0.7f, 0.7f, 0.7f, 1);

    // Coordinates are relative to the right pane: 10 + 294 leaves 10 of its 314 pixels free on the
    // right.
    int nestedWindow = glutCreateSubWindow(rightWindow, 10, 128, 294, 98);
    registerCallbacks();
    glClearColor(0.4f, 0.4f, 0.4f, 1);

    // The table must reach the largest identifier, not just the number of windows: identifiers 1
    // to 4 need five slots, with slot 0 never displayed.
    int largest = mainWindow;
    if (leftWindow > largest)
        largest = leftWindow;
    if (rightWindow > largest)
        largest = rightWindow;
    if (nestedWindow > largest)
        largest = nestedWindow;
    windowStrings = (char **)calloc((size_t)largest + 1, sizeof *windowStrings);
    // A failed string sets the table pointer to null, which ends the loop and leads to the same
    // error exit as a failed table.
    for (int i = 0; windowStrings && i <= largest; ++i) {
        windowStrings[i] = (char *)calloc(STRING_LENGTH + 1, 1);
        if (!windowStrings[i])
            windowStrings = NULL;
    }
    if (!windowStrings) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }

    glutMainLoop();
    return 0;
}
