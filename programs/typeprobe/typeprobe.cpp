// typeprobe: shows the character key and the special key held down, with the
// modifiers that were active when the character key went down.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <quillwin/quillwin.h>

// -1 means that no key is shown; the key-up callbacks put it back.
static int lastKey = -1;
static int lastSpecial = -1;
// Read by display only while a character key is shown, so it need not be cleared on release.
static int lastModifiers = 0;
static int windowWidth = 0;
static int windowHeight = 0;

static const char *functionKeyNames[] = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// Returns string constants, so the caller has nothing to free, and an unlisted code still gets a
// printable name.
static const char *specialKeyName(int code)
{
    // The F-key codes run without a gap from 1 to 12, so the difference is the table index:
    // GLUT_KEY_F5 is 5, index 4, "F5".
    if (code >= GLUT_KEY_F1 && code <= GLUT_KEY_F12)
        return functionKeyNames[code - GLUT_KEY_F1];
    switch (code) {
    case GLUT_KEY_LEFT: return "left";
    case GLUT_KEY_UP: return "up";
    case GLUT_KEY_RIGHT: return "right";
    case GLUT_KEY_DOWN: return "down";
    case GLUT_KEY_PAGE_UP: return "page up";
    case GLUT_KEY_PAGE_DOWN: return "page down";
    case GLUT_KEY_HOME: return "home";
    case GLUT_KEY_END: return "end";
    case GLUT_KEY_INSERT: return "insert";
    case GLUT_KEY_NUM_LOCK: return "num lock";
    case GLUT_KEY_BEGIN: return "begin";
    case GLUT_KEY_DELETE: return "delete";
    case GLUT_KEY_SHIFT_L: return "L Shift";
    case GLUT_KEY_SHIFT_R: return "R Shift";
    case GLUT_KEY_CTRL_L: return "L Ctrl";
    case GLUT_KEY_CTRL_R: return "R Ctrl";
    case GLUT_KEY_ALT_L: return "L Alt";
    case GLUT_KEY_ALT_R: return "R Alt";
    case GLUT_KEY_SUPER_L: return "L Super";
    case GLUT_KEY_SUPER_R: return "R Super";
    default: return "<unknown>";
    }
}

static void drawTextAt(int x, int y, const char *text)
{
    glRasterPos2i(x, y);
    for (const char *p = text; *p; ++p)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, (unsigned char)*p);
}

// The buffer must already hold a terminated string shorter than size. Then at least one byte is
// left, and text that does not fit is cut, still terminated.
static void appendText(char *buffer, size_t size, const char *text)
{
    size_t used = strlen(buffer);
    snprintf(buffer + used, size - used, "%s", text);
}

static void display(void)
{
    char buffer[256];

    glClear(GL_COLOR_BUFFER_BIT);

    // Starts the line afresh, which also gives appendText the terminated string it needs.
    snprintf(buffer, sizeof buffer, "Key:");
    if (lastKey > 0) {
        char part[16];
        // lastKey came from an unsigned char, so it is within the range isprint accepts. 'a' shows
        // as 'a' in quotes, Tab (9) as 0x09.
        if (isprint(lastKey))
            snprintf(part, sizeof part, " '%c'", lastKey);
        else
            snprintf(part, sizeof part, " 0x%02x", lastKey);
        appendText(buffer, sizeof buffer, part);
        if (lastModifiers & GLUT_ACTIVE_SHIFT)
            appendText(buffer, sizeof buffer, "  shift");
        if (lastModifiers & GLUT_ACTIVE_CTRL)
            appendText(buffer, sizeof buffer, "  ctrl");
        if (lastModifiers & GLUT_ACTIVE_ALT)
            appendText(buffer, sizeof buffer, "  alt");
        if (lastModifiers & GLUT_ACTIVE_SUPER)
            appendText(buffer, sizeof buffer, "  super");
    }
    // Heights count from the bottom, so this is the upper line. At 400 by 200 it starts at (133,
    // 133) and the special-key line at (133, 66).
    drawTextAt(windowWidth / 3, 2 * windowHeight / 3, buffer);

    snprintf(buffer, sizeof buffer, "Special key: ");
    if (lastSpecial > 0)
        appendText(buffer, sizeof buffer, specialKeyName(lastSpecial));
    drawTextAt(windowWidth / 3, windowHeight / 3, buffer);

    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Makes one unit one pixel, so display can place text from the window size. The modelview
    // matrix is left at its initial identity.
    glOrtho(0, width, 0, height, -1, 1);
}

static void keyboard(unsigned char key, int x, int y)
{
    if (key == 27)
        exit(0);
    // Must be asked here, inside the input callback, where the answer belongs to this key event;
    // display runs later and uses the stored copy.
    lastModifiers = glutGetModifiers();
    lastKey = key;
    glutPostRedisplay();
}

// Does not compare the key with lastKey: releasing one of two held keys clears the line.
static void keyboardUp(unsigned char key, int x, int y)
{
    lastKey = -1;
    glutPostRedisplay();
}

static void special(int key, int x, int y)
{
    lastSpecial = key;
    glutPostRedisplay();
}

// Works like keyboardUp on separate state, so a character key and a special key can be shown at
// once.
static void specialUp(int key, int x, int y)
{
    lastSpecial = -1;
    glutPostRedisplay();
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitWindowSize(400, 200);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("Keyboard demo");

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    // The toolkit reports character and special keys through separate callbacks, and each needs
    // its own release callback to clear the display.
    glutKeyboardFunc(keyboard);
    glutKeyboardUpFunc(keyboardUp);
    glutSpecialFunc(special);
    glutSpecialUpFunc(specialUp);

    glutMainLoop();
    return 0;
}
