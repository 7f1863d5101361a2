// sixdof: a cube moved and turned by a six-axis device (spaceball).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <quillwin/quillwin.h>

#include "vecmath.h"

// Turns device units into distance and into radians: a reading of 1000 moves the cube one unit or
// turns it by one radian.
static const float SCALE = 0.001f;

static Vector3 position(0.0f, 0.0f, -6.0f);
static Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);

// Repeats the starting values of position and rotation above, so a change to the starting pose has
// to be made in both places.
static void resetCube(void)
{
    position = Vector3(0.0f, 0.0f, -6.0f);
    rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    glutPostRedisplay();
}

// Corners run counterclockwise seen from outside. The window has no depth buffer, so culling the
// back faces is what keeps hidden sides from showing, which works because a cube is convex.
static void drawCube(void)
{
    glBegin(GL_QUADS);

    glNormal3f(0, 0, 1);
    glColor3f(1, 0, 0);
    glVertex3f(-1, -1, 1);
    glVertex3f(1, -1, 1);
    glVertex3f(1, 1, 1);
    glVertex3f(-1, 1, 1);

    glNormal3f(1, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(1, -1, 1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, 1, -1);
    glVertex3f(1, 1, 1);

    glNormal3f(0, 0, -1);
    glColor3f(0, 0, 1);
    glVertex3f(1, -1, -1);
    glVertex3f(-1, -1, -1);
    glVertex3f(-1, 1, -1);
    glVertex3f(1, 1, -1);

    glNormal3f(-1, 0, 0);
    glColor3f(1, 1, 0);
    glVertex3f(-1, -1, -1);
    glVertex3f(-1, -1, 1);
    glVertex3f(-1, 1, 1);
    glVertex3f(-1, 1, -1);

    glNormal3f(0, 1, 0);
    glColor3f(0, 1, 1);
    glVertex3f(-1, 1, 1);
    glVertex3f(1, 1, 1);
    glVertex3f(1, 1, -1);
    glVertex3f(-1, 1, -1);

    glNormal3f(0, -1, 0);
    glColor3f(1, 0, 1);
    glVertex3f(-1, -1, -1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, -1, 1);
    glVertex3f(-1, -1, 1);

    glEnd();
}

static void display(void)
{
    Matrix4 m = quaternionToMatrix(rotation);

    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Vertices are rotated first and moved second, so the cube turns about its own centre.
    glTranslatef(position.x, position.y, position.z);
    glMultMatrixf(m.m);
    drawCube();
    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    // A window can be squashed to no height; keep the frustum finite then.
    float aspect = (float)width / (float)(height > 0 ? height : 1);
    // Half of a 45-degree vertical field of view; with the near plane at 1 the frustum reaches
    // about 0.414 above and below the centre.
    float t = (float)std::tan(M_PI / 8.0);
    float s = t * aspect;

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-s, s, -t, t, 1.0, 1000.0);
}

static void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
    case 'Q':
    case 'q':
        // exit does not return, so control cannot fall through into the reset.
        exit(0);
    case ' ':
        resetCube();
        break;
    default:
        break;
    }
}

static void spaceballMotion(int tx, int ty, int tz)
{
    position.x += tx * SCALE;
    position.y += ty * SCALE;
    // Subtracted because the view looks along negative z: a positive device reading pushes the
    // cube away.
    position.z -= tz * SCALE;
    glutPostRedisplay();
}

// Reads the three values as one vector whose direction is the axis and whose length is the angle.
// (300, 400, 0) has length 500, so it turns by 0.5 radians about (-0.6, -0.8, 0).
static void spaceballRotate(int rx, int ry, int rz)
{
    // Squares summed in 64 bits: three squared ints cannot overflow there.
    uint64_t n = (uint64_t)((int64_t)rx * rx) + (uint64_t)((int64_t)ry * ry) + (uint64_t)((int64_t)rz * rz);
    if (n == 0)
        return;  // no axis, and no rotation either
    float len = (float)std::sqrt((double)n);

    // Dividing by len gives the unit axis quaternionRotate needs. quaternionToMatrix reverses the
    // turn, so the axis seen on screen is (rx, ry, -rz), with the same z flip as in
    // spaceballMotion. Multiplying on the right then turns the cube about the view's axes, not its
    // own.
    rotation = quaternionRotate(rotation, len * SCALE, -(float)rx / len, -(float)ry / len, (float)rz / len);
    glutPostRedisplay();
}

static void spaceballButton(int button, int state)
{
    if (state == GLUT_DOWN)
        resetCube();
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("spaceball demo");

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutSpaceballMotionFunc(spaceballMotion);
    glutSpaceballRotateFunc(spaceballRotate);
    glutSpaceballButtonFunc(spaceballButton);

    glEnable(GL_CULL_FACE);

    glutMainLoop();
    return 0;
}
