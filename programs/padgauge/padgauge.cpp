// padgauge: the live state of a joystick: a square gauge for X and Y, a
// narrow one for Z, a row of lamps for the buttons and the raw values.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <quillwin/quillwin.h>

// Matches the width of the 32-bit button_mask, so the shift by i in drawLamps never reaches the
// type's width, which would be undefined.
#define MAX_LAMPS 32
#define TEXT_SIZE 256

static int axis_x = 0;
static int axis_y = 0;
static int axis_z = 0;
static unsigned int button_mask = 0;
static int button_count = 0;
static unsigned int buttons_seen = 0;
static int window_width = 0;
static int window_height = 0;
// The last usable aspect, kept through a zero-height reshape.
static float aspect = 1.0f;

static void rectangle(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

// Paints back to front, since the window has no depth buffer: white border, dark face, then a red
// disc at (px, py) from the gauge's centre.
static void gauge(float w, float h, float px, float py)
{
    glBegin(GL_QUADS);
    glColor3f(1, 1, 1);
    rectangle(-w * 0.5f - 0.0075f, -h * 0.5f - 0.0075f, w * 0.5f + 0.0075f, h * 0.5f + 0.0075f);
    glColor3f(0.1f, 0.1f, 0.1f);
    rectangle(-w * 0.5f, -h * 0.5f, w * 0.5f, h * 0.5f);
    glEnd();

    glBegin(GL_TRIANGLE_FAN);
    glColor3f(1, 0, 0);
    glVertex2f(px, py);
    for (int i = 0; i < 20; ++i) {
        // Dividing by 19, not 20, brings the last of the 20 points round to 2 pi, on top of the
        // first, which closes the fan.
        float a = (float)i * 2.0f * (float)M_PI / 19.0f;
        glVertex2f(px + cosf(a) * 0.1f, py + sinf(a) * 0.1f);
    }
    glEnd();
}

static void lamp(float s, float pressed)
{
    float c = s * 0.5f + 0.0075f;
    glBegin(GL_QUADS);
    glColor3f(1, 1, 1);
    rectangle(-c, -c, c, c);
    if (pressed != 0.0f)
        glColor3f(1, 0.2f, 0.2f);
    else
        glColor3f(0.2f, 0.2f, 0.2f);
    rectangle(-s * 0.5f, -s * 0.5f, s * 0.5f, s * 0.5f);
    glEnd();
}

// Takes x and y in the window's -1 to 1 range, because both matrices are identity when the raster
// position is set. Modelview mode must be current on entry, and the caller's last glColor3f gives
// the text colour.
static void text(float x, float y, const char* format, ...)
{
    char buffer[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(x, y);
    for (const char* c = buffer; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, *c);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Bit positions up to and including the highest set bit.
static int bitsUsed(unsigned int mask)
{
    // Mask 5 (binary 101) shifts to 2, 1 and 0, giving 3: the clear bit in the middle still counts
    // as a position.
    int n = 0;
    while (mask && n < MAX_LAMPS) {
        ++n;
        mask >>= 1;
    }
    return n;
}

static void drawLamps(void)
{
    int n = button_count;
    // With no reported count the row grows to the highest button pressed so far: pressing bit 3
    // gives four lamps, and they stay after its release.
    if (n <= 0) {
        buttons_seen |= button_mask;
        n = bitsUsed(buttons_seen);
    }
    if (n == 0)
        return;
    if (n > MAX_LAMPS)
        n = MAX_LAMPS;
    // Fits n lamps at a pitch of 1.4 s into a width of 2. The cap holds s at about 0.089 for up to
    // 16 lamps; 32 lamps shrink to about 0.045.
    float s = 2.0f / ((float)n * 1.4f);
    if (s > 2.0f / 22.5f)
        s = 2.0f / 22.5f;

    glPushMatrix();
    // Starts half a row to the left: three lamps sit at -1.4 s, 0 and 1.4 s.
    glTranslatef(-s * 1.4f * (float)(n - 1) * 0.5f, 0.7f, 0);
    for (int i = 0; i < n; ++i) {
        lamp(s, (float)((button_mask >> i) & 1u));
        glTranslatef(s * 1.4f, 0, 0);
    }
    glPopMatrix();
}

static void display(void)
{
    // An axis value of 1000 becomes 1 and then a shift of 0.3; with the disc's radius of 0.1 that
    // just reaches the edge of the 0.8-high face.
    const float k = 0.001f;
    const float gain = 0.3f;
    float fx = (float)axis_x * k;
    float fy = (float)axis_y * k;
    float fz = (float)axis_z * k;

    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glPushMatrix();
    glTranslatef(-0.4f, 0, 0);
    gauge(0.8f, 0.8f, fx * gain, -fy * gain);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.4f, 0, 0);
    gauge(0.2f, 0.8f, 0, -fz * gain);
    glPopMatrix();

    drawLamps();

    glColor3f(0, 1, 0);
    float y = -8.0f / 15.0f;
    text(-0.6f, y, "X: %d", axis_x);
    y -= 0.08f;
    text(-0.6f, y, "Y: %d", axis_y);
    y -= 0.08f;
    text(-0.6f, y, "Z: %d", axis_z);

    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    window_width = width;
    window_height = height;
    glViewport(0, 0, width, height);
    if (height > 0)
        aspect = (float)width / (float)height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 800 by 600 the aspect is 1.333 and x is scaled by 0.75, so the square gauge stays square
    // on screen.
    glScalef(1.0f / aspect, 1, 1);
}

static void keyboard(unsigned char key, int x, int y)
{
    if (key == 27 || key == 'q')
        exit(0);
}

static void joystick(unsigned int buttons, int x, int y, int z)
{
    axis_x = x;
    axis_y = y;
    axis_z = z;
    button_mask = buttons;
    glutPostRedisplay();
}

int main(int argc, char** argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitWindowSize(800, 600);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("Joystick demo");

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutJoystickFunc(joystick, 25);

    if (glutGet(GLUT_HAS_JOYSTICK) == 0) {
        fprintf(stderr, "no joystick detected\n");
        exit(1);
    }
    printf("Joystick axes: %d\n", glutGet(GLUT_JOYSTICK_AXES));
    button_count = glutGet(GLUT_JOYSTICK_BUTTONS);
    printf("Joystick buttons: %d\n", button_count);

    glutMainLoop();
    return 0;
}
