// tickmenu_ud: tickmenu with no file-level state. Everything lives in main
// (which never returns while the loop runs) and reaches the callbacks as
// user data.
#include <quillwin/quillwin.h>

#include <stddef.h>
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

struct ColorPair {
    int surroundColor;
    int centerColor;
};

struct TimerData {
    int *color;
    int *period;
};

struct MenuData {
    int *period;
    int menu;
};

static void display(void *userData)
{
    const ColorPair *colors = (const ColorPair *)userData;
    const float *surround = colorTable[colors->surroundColor];
    const float *center = colorTable[colors->centerColor];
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

static void addPeriodEntries(const MenuData *data)
{
    char text[10];
    for (int i = 0; i < 3; i++) {
        formatEntry(text, periodChoices[i], *data->period);
        glutAddMenuEntry(text, periodChoices[i]);
    }
}

static void updatePeriodEntries(const MenuData *data)
{
    char text[10];
    for (int i = 0; i < 3; i++) {
        formatEntry(text, periodChoices[i], *data->period);
        glutChangeToMenuEntry(i + 1, text, periodChoices[i]);
    }
}

static void timer(int value, void *userData)
{
    TimerData *data = (TimerData *)userData;
    *data->color = (*data->color + 1) % 6;
    glutPostRedisplay();
    glutTimerFuncUcall(*data->period, timer, value, userData);
}

static void menuSelect(int value, void *userData)
{
    // The top menu has no data of its own and holds only sub-menus.
    if (userData == NULL)
        return;
    MenuData *data = (MenuData *)userData;
    *data->period = value;
    glutSetMenu(data->menu);
    updatePeriodEntries(data);
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    ColorPair colors = {0, 2};
    int surroundPeriod = 1000;
    int centerPeriod = 500;
    TimerData surroundTimer = {&colors.surroundColor, &surroundPeriod};
    TimerData centerTimer = {&colors.centerColor, &centerPeriod};
    MenuData surroundMenu = {&surroundPeriod, 0};
    MenuData centerMenu = {&centerPeriod, 0};

    glutInit(&argc, argv);
    glutInitWindowSize(128, 128);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("timer test");

    glutDisplayFuncUcall(display, &colors);

    glutTimerFuncUcall(surroundPeriod, timer, 1, &surroundTimer);
    glutTimerFuncUcall(centerPeriod, timer, 2, &centerTimer);

    surroundMenu.menu = glutCreateMenuUcall(menuSelect, &surroundMenu);
    addPeriodEntries(&surroundMenu);
    centerMenu.menu = glutCreateMenuUcall(menuSelect, &centerMenu);
    addPeriodEntries(&centerMenu);

    glutCreateMenuUcall(menuSelect, NULL);
    glutAddSubMenu("Center", centerMenu.menu);
    glutAddSubMenu("Surround", surroundMenu.menu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    glutMainLoop();
    return 0;
}
