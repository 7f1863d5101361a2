// palettelit: a lit sphere and torus in a colour-index window; the colour
// map holds a red ramp and a blue ramp, and colour-index lighting picks
// indexes between each material's ambient, diffuse and specular indexes.
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <stdlib.h>

static float viewDistance = 6.0f;
static float viewPitch = 0.0f;
static float viewYaw = 0.0f;
static int lastX = 0, lastY = 0;
// Indexed by GLUT button number; motion reads entry 0 (left) to turn the view and entry 2 (right)
// to change the distance.
static int buttonHeld[8] = {0, 0, 0, 0, 0, 0, 0, 0};
static GLint sphereIndexes[3];
static GLint torusIndexes[3];
static GLuint sphereList, torusList;

// Splits the map into a red and a blue half. In each, the first three quarters climb from black to
// full colour and the rest go on to white. A size of 256 gives half 128 and ramp 96, so the
// sphere's indexes are 0, 95 and 127 and the torus's 128, 223 and 255.
static void programColormap(int size)
{
    int half = size / 2;
    int ramp = (int)(half * 0.75);
    for (int i = 0; i < half; i++) {
        if (i < ramp) {
            // A ramp of one entry has no steps: that entry is the full colour.
            float c = ramp > 1 ? (float)i / (float)(ramp - 1) : 1.0f;
            glutSetColor(i, c, 0, 0);
            glutSetColor(half + i, 0, 0, c);
        } else {
            float c = half - ramp > 1 ? (float)(i - ramp) / (float)(half - ramp - 1) : 1.0f;
            glutSetColor(i, 1, c, c);
            glutSetColor(half + i, c, c, 1);
        }
    }
    sphereIndexes[0] = 0;
    sphereIndexes[1] = ramp - 1;
    sphereIndexes[2] = half - 1;
    torusIndexes[0] = half;
    torusIndexes[1] = half + ramp - 1;
    torusIndexes[2] = 2 * half - 1;
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moving back before turning makes the scene rotate about its own origin at a fixed distance
    // from the eye.
    glTranslatef(0, 0, -viewDistance);
    glRotatef(viewPitch, 1, 0, 0);
    glRotatef(viewYaw, 0, 1, 0);

    // The display lists hold geometry only, so the material indexes have to be set before each
    // glCallList.
    glMaterialiv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, sphereIndexes);
    glPushMatrix();
    glTranslatef(-1.5f, 0, 0);
    glCallList(sphereList);
    glPopMatrix();

    glMaterialiv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, torusIndexes);
    glPushMatrix();
    glTranslatef(1.5f, 0, 0);
    // The torus is modelled around the z axis; this quarter turn lays it flat, around the vertical
    // axis.
    glRotatef(90, 1, 0, 0);
    glCallList(torusList);
    glPopMatrix();

    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window of no height keeps the last sensible shape: aspect 1.
    gluPerspective(50, height > 0 ? (double)width / (double)height : 1.0, 0.5, 500);
}

static void keyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 27)
        exit(0);
}

static void mouse(int button, int state, int x, int y)
{
    if (button >= 0 && button < 8)
        buttonHeld[button] = state == GLUT_DOWN ? 1 : 0;
    // Recorded on every press and release, so the first motion of a drag is measured from where
    // the button went down.
    lastX = x;
    lastY = y;
}

static void motion(int x, int y)
{
    int dx = x - lastX, dy = y - lastY;
    lastX = x;
    lastY = y;
    if (dx == 0 && dy == 0)
        return;
    // Half a degree per pixel: 100 pixels to the right add 50 degrees of yaw. Pitch stops at
    // straight up or down so the view cannot tip over.
    if (buttonHeld[0]) {
        viewYaw += dx * 0.5f;
        viewPitch += dy * 0.5f;
        if (viewPitch < -90.0f)
            viewPitch = -90.0f;
        if (viewPitch > 90.0f)
            viewPitch = 90.0f;
        glutPostRedisplay();
    }
    // Dragging down 10 pixels moves the eye one unit further away. Both buttons may be held, and
    // then both changes apply.
    if (buttonHeld[2]) {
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
    glutInitDisplayMode(GLUT_INDEX | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 480);
    glutCreateWindow("Quillwin indexed color demo");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);

    // The colormap belongs to the current window, so the size can only be asked for, and the map
    // filled, once the window exists.
    int size = glutGet(GLUT_WINDOW_COLORMAP_SIZE);
    printf("Colormap size: %d\n", size);
    programColormap(size);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40);

    sphereList = glGenLists(1);
    glNewList(sphereList, GL_COMPILE);
    glutSolidSphere(1.0, 30, 15);
    glEndList();

    torusList = glGenLists(1);
    glNewList(torusList, GL_COMPILE);
    glutSolidTorus(0.35, 0.9, 20, 40);
    glEndList();

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glutMainLoop();
    return 0;
}
