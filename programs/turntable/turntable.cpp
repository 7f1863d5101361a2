// turntable: a lit scene of solids that the mouse turns, zooms and pans, with
// a help overlay, full screen, and an animation that reports its frame rate.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <quillwin/quillwin.h>

#include "frame_rate.h"

// Size of buttonHeld. It must stay above GLUT_RIGHT_BUTTON (2), since motion reads the table at
// the three button constants without a range check.
#define BUTTON_COUNT 8

// Units the scene is pushed away from the eye; motion stops it at 0.
static float viewDistance = 8.0f;
// Degrees, held between -90 and 90 by motion, so the scene cannot tip over; viewYaw has no such
// limits.
static float viewPitch = 25.0f;
static float viewYaw = 0.0f;
static float panOffset[3] = {0.0f, 0.0f, 0.0f};
// The fourth component is 0, which makes this a direction, not a place: rotating the view turns
// the light, but panning and zooming do not change it.
static const GLfloat lightPosition[4] = {-1.0f, 2.0f, 3.0f, 0.0f};

static int windowWidth = 0;
static int windowHeight = 0;
static int lastMouseX = 0;
static int lastMouseY = 0;
static int buttonHeld[BUTTON_COUNT];

// Also decides whether idle is registered; toggleAnimation changes the two together.
static int animating = 0;
static int helpShown = 0;
static int animationStart = 0;
// display counts the frames drawn while the animation is stopped too, so toggleAnimation zeroes
// this at each start.
static int frameCount = 0;
static int fullScreen = 0;
static int savedWidth = 0;
static int savedHeight = 0;

// Lists end at their null entry; an empty string is a blank line.
static const char *promptLines[] = {"Press F1 for help", NULL};
static const char *helpLines[] = {
    "Rotate: left mouse drag",
    " Scale: right mouse drag up/down",
    "   Pan: middle mouse drag",
    "",
    "Toggle fullscreen: f",
    "Toggle animation: space",
    "Quit: escape",
    NULL,
};

// Set the colour before calling: glRasterPos2f latches the current colour, and a later glColor3f
// would not reach the characters. Each character then moves the raster position on by its own
// width.
static void drawText(float x, float y, const char *text)
{
    glRasterPos2f(x, y);
    for (const char *c = text; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, (unsigned char)*c);
}

// Leaves the modelview matrix as identity, which display allows for by reloading it every frame.
// The projection is pushed and popped instead, because reshape sets it only when the window size
// changes.
static void drawOverlay(void)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so rows are placed by subtracting
    // from windowHeight.
    glOrtho(0, windowWidth, 0, windowHeight, -1, 1);

    const char **lines = helpShown ? helpLines : promptLines;
    for (int i = 0; lines[i] != NULL; ++i) {
        // A dark shadow 2 pixels right of and below the bright text.
        glColor3f(0.0f, 0.1f, 0.0f);
        drawText(7, (float)(windowHeight - 20 * i - 22), lines[i]);
        glColor3f(0.0f, 0.9f, 0.0f);
        // Drawn after the shadow so that it lies on top. In a window 600 high the first row is at
        // y 580 with its shadow at 578, the second at 560 and 558.
        drawText(5, (float)(windowHeight - 20 * i - 20), lines[i]);
    }

    // The projection stack must still be selected here, or the pop would hit the modelview stack.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL applies these to a vertex in reverse order: pan, then yaw, then pitch, then the step
    // back. The scene therefore turns about the panned point.
    glTranslatef(0, 0, -viewDistance);
    glRotatef(viewPitch, 1, 0, 0);
    glRotatef(viewYaw, 0, 1, 0);
    glTranslatef(panOffset[0], panOffset[1], panOffset[2]);
    // After the view transform: the light is fixed to the scene.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    glPushMatrix();
    if (animating) {
        // A tenth of a degree per millisecond: 900 ms give 90 degrees about each axis. Using time,
        // not frames, keeps the speed independent of the frame rate.
        float angle = (float)(glutGet(GLUT_ELAPSED_TIME) - animationStart) * 0.1f;
        glRotatef(angle, 1, 0, 0);
        glRotatef(angle, 0, 1, 0);
    }
    glutSolidTorus(0.3, 1.0, 16, 24);
    glPopMatrix();

    // Sits in the hole of the torus, whose tube of radius 0.3 around a ring of radius 1.0 leaves
    // 0.7 free.
    glutSolidSphere(0.4, 16, 8);

    glPushMatrix();
    glTranslatef(-2.5f, 0, 0);
    glutSolidCube(1.5);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(2.5f, -1, 0);
    // The cone is built along +z; this turns it to +y, so it stands upright with its base at y -1
    // and its tip at y 1.
    glRotatef(-90, 1, 0, 0);
    glutSolidCone(1.1, 2.0, 16, 2);
    glPopMatrix();

    // The teapot is wound clockwise.
    glPushMatrix();
    glTranslatef(0, -0.5f, 2.5f);
    // Back faces are culled, so without this switch the teapot would lose its near side.
    // Counter-clockwise must come back for everything else drawn.
    glFrontFace(GL_CW);
    glutSolidTeapot(1.0);
    glFrontFace(GL_CCW);
    glPopMatrix();

    // The floor runs counter-clockwise seen from above, so culling hides it when the view comes
    // from below.
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glVertex3f(-5, -1.3f, 5);
    glVertex3f(5, -1.3f, 5);
    glVertex3f(5, -1.3f, -5);
    glVertex3f(-5, -1.3f, -5);
    glEnd();

    drawOverlay();
    glutSwapBuffers();
    ++frameCount;
}

static void reshape(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // No height, no aspect: take a square one.
    float aspect = height > 0 ? (float)width / (float)height : 1.0f;
    // 0.23315 / 0.5 is the tangent of 25 degrees, giving a vertical field of view of 50 degrees.
    // Width follows the aspect: at 800 by 600 the half-width is about 0.311.
    glFrustum(-aspect * 0.23315f, aspect * 0.23315f, -0.23315f, 0.23315f, 0.5f, 500.0f);
}

static void idle(void)
{
    glutPostRedisplay();
}

static void toggleAnimation(void)
{
    animating = !animating;
    // A null callback takes idle off, so a stopped scene is redrawn only on request.
    glutIdleFunc(animating ? idle : NULL);
    // Needed when stopping as well: one more frame puts the torus back in its resting pose.
    glutPostRedisplay();
    if (animating) {
        animationStart = glutGet(GLUT_ELAPSED_TIME);
        frameCount = 0;
    } else {
        char text[64];
        // 300 frames in 5000 ms are reported as 60.00 fps.
        formatFrameRate(text, sizeof text, frameCount, glutGet(GLUT_ELAPSED_TIME) - animationStart);
        fputs(text, stdout);
        fflush(stdout);
    }
}

static void toggleFullScreen(void)
{
    fullScreen = !fullScreen;
    if (fullScreen) {
        // Read before going full screen; afterwards the query could give the screen's size.
        savedWidth = glutGet(GLUT_WINDOW_WIDTH);
        savedHeight = glutGet(GLUT_WINDOW_HEIGHT);
        glutFullScreen();
    } else {
        glutReshapeWindow(savedWidth, savedHeight);
    }
}

static void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case ' ':
        toggleAnimation();
        break;
    case 'f':
        toggleFullScreen();
        break;
    case 13:
    case 10:
        // Alt with Return or line feed acts like 'f'; without Alt they do nothing.
        if (glutGetModifiers() & GLUT_ACTIVE_ALT)
            toggleFullScreen();
        break;
    case 27:
    case 'q':
        exit(0);
    default:
        break;
    }
}

static void special(int key, int x, int y)
{
    if (key == GLUT_KEY_F1) {
        helpShown = !helpShown;
        glutPostRedisplay();
    }
}

static void mouse(int button, int state, int x, int y)
{
    // Buttons beyond the table (wheel extras and the like) hold no state.
    if (button >= 0 && button < BUTTON_COUNT)
        buttonHeld[button] = state == GLUT_DOWN ? 1 : 0;
    // Recorded on press, so the first drag step is measured from where the button went down and
    // the view does not jump.
    lastMouseX = x;
    lastMouseY = y;
}

static void motion(int x, int y)
{
    int dx = x - lastMouseX;
    int dy = y - lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    if (dx == 0 && dy == 0)
        return;

    // The three tests are independent: with two buttons held, one movement does both actions.
    if (buttonHeld[GLUT_LEFT_BUTTON]) {
        viewYaw += dx * 0.5f;
        viewPitch += dy * 0.5f;
        if (viewPitch < -90.0f)
            viewPitch = -90.0f;
        if (viewPitch > 90.0f)
            viewPitch = 90.0f;
        glutPostRedisplay();
    }
    if (buttonHeld[GLUT_MIDDLE_BUTTON]) {
        // Along the camera's right and up axes, with the angles just updated.
        float yaw = (float)(viewYaw * M_PI / 180.0);
        float pitch = (float)(viewPitch * M_PI / 180.0);
        // Undoes the view rotation to find the scene direction of the drag, at 0.01 units a pixel.
        // With both angles 0, 10 pixels right add 0.1 to x and 10 pixels down take 0.1 from y.
        // Looking straight down (pitch 90, yaw 0), 10 pixels down add 0.1 to z.
        panOffset[0] += (dx * cosf(yaw) - dy * sinf(yaw) * sinf(pitch)) * 0.01f;
        panOffset[1] += (-dy * cosf(pitch)) * 0.01f;
        panOffset[2] += (dx * sinf(yaw) + dy * sinf(pitch) * cosf(yaw)) * 0.01f;
        glutPostRedisplay();
    }
    if (buttonHeld[GLUT_RIGHT_BUTTON]) {
        // Dragging 10 pixels down moves the eye 1 unit back.
        viewDistance += dy * 0.1f;
        if (viewDistance < 0.0f)
            viewDistance = 0.0f;
        glutPostRedisplay();
    }
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitWindowSize(800, 600);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("Quillwin 3D view demo");

    // Callbacks attach to the current window, so the window has to exist first.
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);

    // GL calls need the context that comes with the window.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    glutMainLoop();
    return 0;
}
