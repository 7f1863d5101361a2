// fingertrail: a coloured square under every touch contact, and under the
// mouse pointer while the left button is held.
#include <cstdio>

#include <quillwin/quillwin.h>

#define NUM_CURSORS 64

// One slot; the position is in window pixels, y growing downward.
typedef struct {
    bool active;
    float x;
    float y;
} Cursor;

// Slot 0 is shared by touch contact 0 and the mouse.
static Cursor cursors[NUM_CURSORS];

static const GLfloat square[] = {
    -0.5f, -0.5f,
    0.5f, -0.5f,
    -0.5f, 0.5f,
    0.5f, 0.5f,
};

static void setSlotColour(int slot)
{
    switch (slot) {
    case 0: glColor4f(0, 0, 1, 1); break;
    case 1: glColor4f(0, 1, 0, 1); break;
    case 2: glColor4f(1, 0, 0, 1); break;
    case 3: glColor4f(1, 1, 1, 1); break;
    default: glColor4f(0.5f, 0.5f, 0.5f, 1); break;
    }
}

// The table is only ever indexed through here: identifiers outside it are
// reported and change nothing.
static bool slotExists(int cursor_id)
{
    if (cursor_id >= NUM_CURSORS) {
        fprintf(stderr, "cursor_id (%d) >= NUM_CURSORS (%d), out of slots\n", cursor_id, NUM_CURSORS);
        return false;
    }
    if (cursor_id < 0) {
        fprintf(stderr, "cursor_id (%d) < 0, no such slot\n", cursor_id);
        return false;
    }
    return true;
}

static void display(void)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, square);
    for (int i = 0; i < NUM_CURSORS; ++i) {
        if (!cursors[i].active)
            continue;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(cursors[i].x, cursors[i].y, 0);
        glScalef(30, 30, 1);
        setSlotColour(i);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
}

static void idle(void)
{
    glutPostRedisplay();
}

static void mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON)
        return;
    cursors[0].active = state == GLUT_DOWN;
    cursors[0].x = (float)x;
    cursors[0].y = (float)y;
    printf("normal click\n");
}

static void motion(int x, int y)
{
    cursors[0].x = (float)x;
    cursors[0].y = (float)y;
}

static void multiButton(int cursor_id, int x, int y, int button, int state)
{
    if (!slotExists(cursor_id))
        return;
    if (button != GLUT_LEFT_BUTTON)
        return;
    cursors[cursor_id].active = state == GLUT_DOWN;
    cursors[cursor_id].x = (float)x;
    cursors[cursor_id].y = (float)y;
    printf("multi-touch %d click\n", cursor_id);
}

static void multiMotion(int cursor_id, int x, int y)
{
    if (!slotExists(cursor_id))
        return;
    cursors[cursor_id].x = (float)x;
    cursors[cursor_id].y = (float)y;
}

int main(int argc, char** argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    for (int i = 0; i < NUM_CURSORS; ++i) {
        cursors[i].active = false;
        cursors[i].x = 0;
        cursors[i].y = 0;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(640, 480);
    glutCreateWindow("Multi-touch test");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutMultiButtonFunc(multiButton);
    glutMultiMotionFunc(multiMotion);
    glutMainLoop();
    return 0;
}
