// sampler: two top-level windows, nested subwindows, menus on different
// buttons, display and game-mode strings, and game mode itself; every
// callback reports what it received.
#include <quillwin/quillwin.h>

#include <stdio.h>

static int first_window = 0;
static int second_window = 0;
static int sub_window = 0;
static int sub_sub_window = 0;
static int game_window = 0;
// Set by main once game mode is active and cleared by SampleIdle. While it is 1, SampleDisplay
// draws only game_window.
static int in_game_mode = 0;
// A request passed from the Escape key to SampleIdle, so the game window is not torn down inside
// its own keyboard callback.
static int leave_game_mode = 0;

// Draws in window pixels with y counted from the bottom, each newline moving 18 pixels down. It
// leaves modelview mode, white colour, depth testing and lighting set, whatever they were before.
static void RenderText(int x, int y, const char *text)
{
    // Lighting would override the text colour, and the depth test could hide the text behind the
    // scene.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The colour has to come before glRasterPos2i, which captures the current colour for the
    // bitmaps that follow.
    glColor3ub(0, 0, 0);
    glRasterPos2i(x, y);
    int line = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '\n') {
            line++;
            glRasterPos2i(x, y - 18 * line);
        }
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, (unsigned char)*p);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

// Serves every window, choosing what to draw by identifier. Each pass ends by posting the same
// window again, which keeps the animation running without a timer.
static void SampleDisplay(void)
{
    int w = glutGetWindow();
    // Returning before the repost stops the redraw cycle of the other windows; SampleIdle has to
    // post them again when game mode ends.
    if (in_game_mode == 1 && w != game_window)
        return;
    if (w == sub_window) {
        glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutPostWindowRedisplay(second_window);
    } else if (w == sub_sub_window) {
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutPostWindowRedisplay(second_window);
    } else {
        // 40 degrees per second of elapsed time, whatever the frame rate: 1500 ms gives 60
        // degrees.
        float angle = (float)glutGet(GLUT_ELAPSED_TIME) * 0.001f * 40.0f;
        glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        // Without the push and pop, the turns would pile up on the translation that SampleReshape
        // left in the modelview matrix.
        glPushMatrix();
        glRotatef(angle, 0, 0, 1);
        glRotatef(angle, 0, 1, 0);
        glRotatef(angle, 1, 0, 0);
        glColor3f(1, 1, 0);
        glutWireTeapot(8.0);
        glPopMatrix();
        RenderText(20, 20, in_game_mode == 1 ? "Press ESC to leave the game mode!" : "Hello there cruel world!");
    }
    glutSwapBuffers();
    glutPostWindowRedisplay(w);
}

// Sets up projection, lights and material for the current window's own context. The modelview it
// leaves, 40 units back, is the base SampleDisplay draws on, and puts the teapot midway through
// the 1 to 80 depth range.
static void SampleReshape(int width, int height)
{
    // A window squeezed to no width keeps a square view instead of dividing by 0.
    float ratio = width > 0 ? (float)((double)height / (double)width) : 1.0f;
    // The final 0 makes this a directional light shining along z from the viewer's side, so the
    // translation above it does not affect it.
    static const GLfloat lightPosition[4] = {0.0f, 0.0f, 10.0f, 0.0f};
    static const GLfloat material[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -ratio, ratio, 1.0, 80.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -40);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material);
}

static void SampleKeyboard(unsigned char key, int x, int y)
{
    printf("SampleKeyboard(): keypress '%c' at (%i,%i)\n", key, x, y);
}

static void SampleSpecial(int key, int x, int y)
{
    printf("SampleSpecial(): special keypress %i at (%i,%i)\n", key, x, y);
}

static void SampleGameModeKeyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 27)
        leave_game_mode = 1;
}

// Shared by three menus whose values overlap: 1 comes from both "Sub menu A1 (01)" and "Entry
// one", so the value alone does not identify the menu.
static void SampleMenu(int value)
{
    printf("SampleMenu() callback executed, menuID is %i\n", value);
}

static void SampleMenuStatus(int status, int x, int y)
{
    printf("SampleMenu() callback executed, MenuStatus is %i at (%i,%i)\n", status, x, y);
}

static void SampleEntry(int state)
{
    printf("Window %d Entry Callback: %d\n", glutGetWindow(), state);
}

static void SampleIdle(void)
{
    if (leave_game_mode == 1) {
        printf("leaving gamemode...\n");
        glutLeaveGameMode();
        leave_game_mode = 0;
        // Must be cleared before the posted redraws run, or SampleDisplay would return early and
        // the windows would stay still. Posting only queues a redraw, so these calls are in time.
        in_game_mode = 0;
        glutPostWindowRedisplay(first_window);
        glutPostWindowRedisplay(second_window);
        glutPostWindowRedisplay(sub_window);
        glutPostWindowRedisplay(sub_sub_window);
    }
}

// Acts on the current window, so call it straight after glutCreateWindow.
static void registerTopLevelCallbacks(void)
{
    glutDisplayFunc(SampleDisplay);
    glutReshapeFunc(SampleReshape);
    glutKeyboardFunc(SampleKeyboard);
    glutSpecialFunc(SampleSpecial);
    glutEntryFunc(SampleEntry);
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInitDisplayString("stencil~2 rgb double depth>=16 samples");
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(100, 100);
    glutInit(&argc, argv);
    // Closing a window makes glutMainLoop return instead of ending the process, so the last
    // message in main can be printed.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMenuStatusFunc(SampleMenuStatus);
    glutIdleFunc(SampleIdle);

    // Menus are built from the inside out, because glutAddSubMenu needs the identifier of a menu
    // that already exists.
    int menu_a = glutCreateMenu(SampleMenu);
    glutAddMenuEntry("Sub menu A1 (01)", 1);
    glutAddMenuEntry("Sub menu A2 (02)", 2);
    glutAddMenuEntry("Sub menu A3 (03)", 3);

    int menu_b = glutCreateMenu(SampleMenu);
    glutAddMenuEntry("Sub menu B1 (04)", 4);
    glutAddMenuEntry("Sub menu B2 (05)", 5);
    glutAddMenuEntry("Sub menu B3 (06)", 6);
    glutAddSubMenu("Going to sub menu A", menu_a);

    int menu_main = glutCreateMenu(SampleMenu);
    glutAddMenuEntry("Entry one", 1);
    glutAddMenuEntry("Entry two", 2);
    glutAddMenuEntry("Entry three", 3);
    glutAddMenuEntry("Entry four", 4);
    glutAddMenuEntry("Entry five", 5);
    glutAddSubMenu("Enter sub menu A", menu_a);
    glutAddSubMenu("Enter sub menu B", menu_b);

    first_window = glutCreateWindow("Hello world!");
    registerTopLevelCallbacks();
    // Attaches the current menu, which is still menu_main, the last one created. The same holds
    // for the second window's left button.
    glutAttachMenu(GLUT_LEFT_BUTTON);

    glutInitWindowPosition(200, 200);
    second_window = glutCreateWindow("I am not Velko.");
    registerTopLevelCallbacks();
    glutAttachMenu(GLUT_LEFT_BUTTON);
    // glutAttachMenu takes no menu argument, so the menu must be made current first; the right
    // button then opens menu_a.
    glutSetMenu(menu_a);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    sub_window = glutCreateSubWindow(second_window, 200, 0, 100, 100);
    glutDisplayFunc(SampleDisplay);
    glutSetMenu(menu_b);
    glutAttachMenu(GLUT_LEFT_BUTTON);

    sub_sub_window = glutCreateSubWindow(sub_window, 50, 0, 50, 50);
    glutDisplayFunc(SampleDisplay);
    glutSetMenu(menu_main);
    glutAttachMenu(GLUT_RIGHT_BUTTON);

    printf("Testing game mode string parsing, don't panic!\n");
    // The usual form is width x height : depth @ rate. Some of these strings omit parts, and one
    // does not follow the form at all.
    glutGameModeString("320x240:32@100");
    glutGameModeString("640x480:16@72");
    glutGameModeString("1024x768");
    glutGameModeString(":32@120");
    glutGameModeString("Surely, nobody reads these words!");
    glutGameModeString("640x480:37@300");
    glutEnterGameMode();

    glutGameModeString("800x600");
    game_window = glutEnterGameMode();
    // Set only if game mode really started; otherwise the ordinary windows would stop drawing for
    // a game window that is not there.
    if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE))
        in_game_mode = 1;

    // With game mode active its window is the current one, so these callbacks, the menu and the
    // sizes printed below belong to it.
    glutDisplayFunc(SampleDisplay);
    glutReshapeFunc(SampleReshape);
    glutKeyboardFunc(SampleGameModeKeyboard);
    glutEntryFunc(SampleEntry);
    glutSetMenu(menu_main);
    glutAttachMenu(GLUT_LEFT_BUTTON);

    printf("current window is %ix%i at (%i,%i)\n", glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT),
           glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y));
    printf("The current window has %i red bits, %i green bits, %i blue bits and %i alpha bits for a total buffer "
           "size of %i bits\n",
           glutGet(GLUT_WINDOW_RED_SIZE), glutGet(GLUT_WINDOW_GREEN_SIZE), glutGet(GLUT_WINDOW_BLUE_SIZE),
           glutGet(GLUT_WINDOW_ALPHA_SIZE), glutGet(GLUT_WINDOW_BUFFER_SIZE));
    printf("It furthermore has %i depth bits and %i stencil bits\n", glutGet(GLUT_WINDOW_DEPTH_SIZE),
           glutGet(GLUT_WINDOW_STENCIL_SIZE));

    glutMainLoop();
    printf("glutMainLoop() termination works fine!\n");
    return 0;
}
