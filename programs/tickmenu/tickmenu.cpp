// tickmenu: two repeating timers step the background ("surround") and the
// centre point through six colours; pop-up menus choose each timer's period.
#include <quillwin/quillwin.h>

#include <stdio.h>

static const float colorTable[6][3] = {
    {1.0f, 0.0f, 0.0f}, // red
    {0.0f, 1.0f, 0.0f}, // green
    {0.0f, 0.0f, 1.0f}, // blue
    {1.0f, 1.0f, 0.0f}, // yellow
    {0.0f, 1.0f, 1.0f}, // cyan
    {1.0f, 0.0f, 1.0f}, // magenta
};

static const int periodChoices[3] = {250, 500, 1000};

static int surroundColor = 0;
static int centerColor = 2;
static int surroundPeriod = 1000;
static int centerPeriod = 1000;
static int surroundMenu;
static int centerMenu;

static void display(void)
{
    const float *surround = colorTable[surroundColor];
    const float *center = colorTable[centerColor];
    glClearColor(surround[0], surround[1], surround[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPointSize(10.0f);
    glColor3f(center[0], center[1], center[2]);
    glBegin(GL_POINTS);
    glVertex2i(0, 0);
    glEnd();
    glutSwapBuffers();
}

// The entry text: '+' marks the period in force, then " %4d ms".
static void formatEntry(char *text, int period, int current)
{
    snprintf(text, 10, "%c %4d ms", period == current ? '+' : '-', period);
}

static int periodOf(int which)
{
    return which == 1 ? surroundPeriod : centerPeriod;
}

static void addPeriodEntries(int which)
{
    char text[10];
    for (int i = 0; i < 3; i++) {
        formatEntry(text, periodChoices[i], periodOf(which));
        glutAddMenuEntry(text, periodChoices[i]);
    }
}

static void updatePeriodEntries(int which)
{
    char text[10];
    for (int i = 0; i < 3; i++) {
        formatEntry(text, periodChoices[i], periodOf(which));
        glutChangeToMenuEntry(i + 1, text, periodChoices[i]);
    }
}

static void timer(int which)
{
    if (which == 1)
        surroundColor = (surroundColor + 1) % 6;
    else
        centerColor = (centerColor + 1) % 6;
    glutPostRedisplay();
    glutTimerFunc(which == 1 ? surroundPeriod : centerPeriod, timer, which);
}

static void surroundMenuSelect(int value)
{
    surroundPeriod = value;
    glutSetMenu(surroundMenu);
    updatePeriodEntries(1);
}

static void centerMenuSelect(int value)
{
    centerPeriod = value;
    glutSetMenu(centerMenu);
    updatePeriodEntries(2);
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitWindowSize(128, 128);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("timer test");

    glutDisplayFunc(display);

    glutTimerFunc(1000, timer, 1);
    glutTimerFunc(500, timer, 2);

    surroundMenu = glutCreateMenu(surroundMenuSelect);
    addPeriodEntries(1);
    centerMenu = glutCreateMenu(centerMenuSelect);
    addPeriodEntries(2);

    // The top menu holds only sub-menus, so its callback never runs.
    glutCreateMenu(surroundMenuSelect);
    glutAddSubMenu("Center", centerMenu);
    glutAddSubMenu("Surround", surroundMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    glutMainLoop();
    return 0;
}
