// eventtrace: registers every callback the toolkit offers on two top-level
// windows, a subwindow and a subsubwindow, and logs each call (trace.cpp).
#include <cstdio>

#include <quillwin/quillwin.h>

#include "trace.h"

static char inputLine[10];

// The toolkit attaches these callbacks to the current window, so this must be called after each
// window is created and before another becomes current. Only the main window passes 1 and has the
// joystick polled, every 100 milliseconds.
static void registerWindowCallbacks(int withJoystick)
{
    glutDisplayFunc(traceDisplay);
    glutReshapeFunc(traceReshape);
    glutPositionFunc(tracePosition);
    glutKeyboardFunc(traceKeyboard);
    glutSpecialFunc(traceSpecial);
    glutKeyboardUpFunc(traceKeyboardUp);
    glutSpecialUpFunc(traceSpecialUp);
    if (withJoystick)
        glutJoystickFunc(traceJoystick, 100);
    glutMouseFunc(traceMouse);
    glutMouseWheelFunc(traceMouseWheel);
    glutMotionFunc(traceMotion);
    glutPassiveMotionFunc(tracePassiveMotion);
    glutEntryFunc(traceEntry);
    glutCloseFunc(traceClose);
    glutOverlayDisplayFunc(traceOverlayDisplay);
    glutSpaceballMotionFunc(traceSpaceballMotion);
    glutSpaceballRotateFunc(traceSpaceballRotate);
    glutSpaceballButtonFunc(traceSpaceballButton);
    glutButtonBoxFunc(traceButtonBox);
    glutDialsFunc(traceDials);
    glutTabletMotionFunc(traceTabletMotion);
    glutTabletButtonFunc(traceTabletButton);
    glutVisibilityFunc(traceVisibility);
    glutWindowStatusFunc(traceWindowStatus);
}

int main(int argc, char **argv)
{
    // The log must reach a pipe as it happens, not when a buffer fills.
    setvbuf(stdout, NULL, _IOLBF, 0);

    // Installed ahead of glutInit() so that messages raised during its start-up reach the trace
    // too.
    glutInitWarningFunc(traceWarning);
    glutInitErrorFunc(traceError);
    // Set before glutInit(), so that command-line options such as -geometry can override them.
    glutInitWindowSize(500, 250);
    glutInitWindowPosition(140, 140);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInit(&argc, argv);

    // Closing one window leaves the others running and logging instead of ending the process.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutSetKeyRepeat(GLUT_KEY_REPEAT_ON);

    // These three belong to the whole program rather than to a window, so they are registered
    // once.
    glutIdleFunc(traceIdle);
    glutMenuStatusFunc(traceMenuStatus);
    glutMenuStateFunc(traceMenuState);

    mainWindow = glutCreateWindow("Callback Demo");
    printf("Creating window %d as 'Callback Demo'\n", mainWindow);
    glClearColor(1, 1, 1, 1);
    registerWindowCallbacks(1);
    // This setting is per window: repeats of a held key are not reported here or in the second
    // window, while the two subwindows leave it alone.
    glutIgnoreKeyRepeat(1);
    glutSetIconTitle("Icon Test - Callback Demo");

    // Entry values differ across all three menus, 11 to 16 in the submenus and 21 to 25 in the top
    // one, so the value logged by traceMenu() identifies the entry.
    int menuA = glutCreateMenu(traceMenu);
    glutAddMenuEntry("Sub menu A1 (01)", 11);
    glutAddMenuEntry("Sub menu A2 (02)", 12);
    glutAddMenuEntry("Sub menu A3 (03)", 13);
    glutMenuDestroyFunc(traceMenuDestroy);
    glutSetMenuFont(menuA, GLUT_BITMAP_HELVETICA_12);

    int menuB = glutCreateMenu(traceMenu);
    glutAddMenuEntry("Sub menu B1 (04)", 14);
    glutAddMenuEntry("Sub menu B2 (05)", 15);
    glutAddMenuEntry("Sub menu B3 (06)", 16);
    glutAddSubMenu("Going to sub menu A", menuA);
    glutMenuDestroyFunc(traceMenuDestroy);
    glutSetMenuFont(menuB, GLUT_BITMAP_9_BY_15);

    glutCreateMenu(traceMenu);
    glutAddMenuEntry("Entry one", 21);
    glutAddMenuEntry("Entry two", 22);
    glutAddMenuEntry("Entry three", 23);
    glutAddMenuEntry("Entry four", 24);
    glutAddMenuEntry("Entry five", 25);
    glutAddSubMenu("Enter sub menu A", menuA);
    glutAddSubMenu("Enter sub menu B", menuB);
    glutMenuDestroyFunc(traceMenuDestroy);
    glutAttachMenu(GLUT_LEFT_BUTTON);

    // Starts just right of the first window: 140 plus its width of 500 is 640, and two borders are
    // added, so a border of 8 gives 656.
    glutInitWindowPosition(640 + 2 * glutGet(GLUT_WINDOW_BORDER_WIDTH), 140);
    glutInitWindowSize(600, 600);
    secondWindow = glutCreateWindow("Second Window");
    printf("Creating window %d as 'Second Window'\n", secondWindow);
    glClearColor(1, 1, 1, 1);
    registerWindowCallbacks(0);
    glutIgnoreKeyRepeat(1);
    glutSetMenu(menuB);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    // Covers the lower half of the 600 by 600 parent.
    subWindow = glutCreateSubWindow(secondWindow, 0, 300, 600, 300);
    printf("Creating window %d as subwindow to 'Second Window'\n", subWindow);
    glClearColor(0.7f, 0.7f, 0.7f, 1);
    registerWindowCallbacks(0);
    glutSetCursor(GLUT_CURSOR_CROSSHAIR);
    glutSetMenu(menuA);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    // Covers the right half of the subwindow.
    subSubWindow = glutCreateSubWindow(subWindow, 300, 0, 300, 300);
    printf("Creating window %d as subsubwindow to 'Second Window'\n", subSubWindow);
    glClearColor(0.4f, 0.4f, 0.4f, 1);
    registerWindowCallbacks(0);
    glutSetCursor(GLUT_CURSOR_INHERIT);
    glutSetCursor(GLUT_CURSOR_CYCLE);

    printf("Please enter something to continue: ");
    fflush(stdout);
    // Only the wait matters; the text is not looked at.
    if (!fgets(inputLine, sizeof inputLine, stdin)) {
        // End of input: the loop starts all the same.
    }

    glutMainLoop();

    printf("Back from the 'Quillwin' main loop\n");
    return 0;
}
