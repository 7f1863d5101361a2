// butterfly: two neighbouring trajectories of the Lorenz system (with z
// mirrored), integrated on a timer and drawn as trails of their last points.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <quillwin/quillwin.h>

#include "rand15.h"
#include "readline.h"

#define TRAIL_LENGTH 512
#define TIMER_MS 30

static const double default_sigma = 10.0;
static const double default_b = 8.0 / 3.0;
static const double default_r = 28.0;

static double sigma = default_sigma;
static double b = default_b;
static double r = default_r;
static const double time_step = 0.03;

static double red_trail[TRAIL_LENGTH][3];
static double green_trail[TRAIL_LENGTH][3];
static int trail_pos = 0;
static int run_mode = 1;  // 0 stopped, 1 running, 2 one step then stop
static double distance = 0.0;
static char text_buffer[256];

static void lorenzRates(const double p[3], double rates[3])
{
    rates[0] = sigma * (p[1] - p[0]);
    rates[1] = (r + p[2]) * p[0] - p[1];
    rates[2] = -p[0] * p[1] - b * p[2];
}

static void rk4Step(double h, const double from[3], double to[3])
{
    double k1[3], k2[3], k3[3], k4[3], p[3];
    int i;

    lorenzRates(from, k1);
    for (i = 0; i < 3; i++)
        p[i] = from[i] + h / 2 * k1[i];
    lorenzRates(p, k2);
    for (i = 0; i < 3; i++)
        p[i] = from[i] + h / 2 * k2[i];
    lorenzRates(p, k3);
    for (i = 0; i < 3; i++)
        p[i] = from[i] + h * k3[i];
    lorenzRates(p, k4);
    for (i = 0; i < 3; i++)
        to[i] = from[i] + (h / 6) * (k1[i] + 2 * (k2[i] + k3[i]) + k4[i]);
}

static double randomCoordinate(void)
{
    return rand15() / 32767.0;
}

static void resetSystem(void)
{
    double red[3], green[3];
    int i;

    sigma = default_sigma;
    b = default_b;
    r = default_r;
    for (i = 0; i < 3; i++)
        red[i] = randomCoordinate();
    for (i = 0; i < 3; i++)
        green[i] = randomCoordinate();
    trail_pos = 0;
    for (i = 0; i < TRAIL_LENGTH; i++) {
        memcpy(red_trail[i], red, sizeof red);
        memcpy(green_trail[i], green, sizeof green);
    }
}

// Asks for one parameter; an answer without a number, one holding a NUL byte
// and one too long for the buffer keep the value. Every byte of the line,
// NULs included, counts toward its length.
static void askParameter(const char *name, double default_value, double *value)
{
    char line[80];
    size_t length;
    int line_ended;
    double answer;

    printf("Please enter new value for <%s> (default %f, currently %f): ", name, default_value, *value);
    fflush(stdout);
    // Filled with a non-NUL byte first: the last NUL is then the one fgets
    // put after what it stored, however many NULs the answer held.
    memset(line, '\n', sizeof line);
    readLineOrExit(line, sizeof line, stdin);
    length = sizeof line - 1;
    while (line[length] != '\0')
        length--;
    line_ended = length > 0 && line[length - 1] == '\n';
    if (line_ended)
        length--;
    if (!line_ended && length == sizeof line - 1) {
        // The rest of the line must not become the next answer.
        int c;
        while ((c = getchar()) != '\n' && c != EOF)
            ;
        fprintf(stderr, "answer too long, value unchanged\n");
        return;
    }
    if (memchr(line, '\0', length))
        return;
    // "nan" and "inf" scan as numbers but would wreck both trajectories for good.
    if (sscanf(line, "%lf", &answer) == 1 && std::isfinite(answer))
        *value = answer;
}

static void askParameters(void)
{
    askParameter("sigma", default_sigma, &sigma);
    askParameter("b", default_b, &b);
    askParameter("r", default_r, &r);
}

static void timerStep(int value)
{
    glutTimerFunc(TIMER_MS, timerStep, 0);
    if (run_mode > 0) {
        int next = trail_pos + 1;
        if (next == TRAIL_LENGTH)
            next = 0;
        rk4Step(time_step, red_trail[trail_pos], red_trail[next]);
        rk4Step(time_step, green_trail[trail_pos], green_trail[next]);
        trail_pos = next;

        double dx = red_trail[trail_pos][0] - green_trail[trail_pos][0];
        double dy = red_trail[trail_pos][1] - green_trail[trail_pos][1];
        double dz = red_trail[trail_pos][2] - green_trail[trail_pos][2];
        distance = sqrt(dx * dx + dy * dy + dz * dz);
        if (run_mode == 2)
            run_mode = 0;
    }
    glutPostRedisplay();
}

static void drawTrail(double trail[TRAIL_LENGTH][3])
{
    int i;

    glBegin(GL_LINE_STRIP);
    for (i = 1; i <= TRAIL_LENGTH; i++)
        glVertex3dv(trail[(trail_pos + i) % TRAIL_LENGTH]);
    glEnd();
}

static void drawText(const char *format, ...)
{
    va_list args;

    va_start(args, format);
    vsnprintf(text_buffer, sizeof text_buffer, format, args);
    va_end(args);
    glutBitmapString(GLUT_BITMAP_HELVETICA_12, (const unsigned char *)text_buffer);
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glColor3d(1, 1, 1);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(2, 0, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 1, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 1);
    glEnd();

    glColor3d(1, 0, 0);
    drawTrail(red_trail);
    glColor3d(0, 1, 0);
    drawTrail(green_trail);

    glColor3d(1, 1, 1);
    glRasterPos2i(1, 1);
    drawText("Distance: %10.6f", distance);

    glutSwapBuffers();
}

static void reshape(int width, int height)
{
    // A window squashed to no height still gets a finite projection.
    float ratio = (float)((double)width / (height > 0 ? height : 1));

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-ratio, ratio, -1.0, 1.0, 10.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -50.0);
}

static void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
        glutLeaveMainLoop();
        break;
    case ' ':
        run_mode = 2;
        break;
    case 'G':
    case 'g':
        run_mode = 1;
        break;
    case 'S':
    case 's':
        run_mode = 0;
        break;
    case 'M':
    case 'm':
        askParameters();
        break;
    case 'R':
    case 'r':
        resetSystem();
        break;
    default:
        break;
    }
}

static void mouse(int button, int state, int x, int y)
{
}

static void special(int key, int x, int y)
{
    switch (key) {
    case GLUT_KEY_LEFT:
        glRotated(5.0, 0.0, 0.0, 1.0);
        break;
    case GLUT_KEY_UP:
        glRotated(5.0, 0.0, 1.0, 0.0);
        break;
    case GLUT_KEY_RIGHT:
        glRotated(-5.0, 0.0, 0.0, 1.0);
        break;
    case GLUT_KEY_DOWN:
        glRotated(-5.0, 0.0, 1.0, 0.0);
        break;
    case GLUT_KEY_PAGE_UP:
        glScaled(1.25, 1.25, 1.25);
        break;
    case GLUT_KEY_PAGE_DOWN:
        glScaled(0.8, 0.8, 0.8);
        break;
    default:
        break;
    }
    glutPostRedisplay();
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    srand15(1023);
    glutInitWindowSize(600, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("Lorenz Attractor");

    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0, 0.0, 0.0, 0.0);
    glClearDepth(1.0);

    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutSpecialFunc(special);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutTimerFunc(TIMER_MS, timerStep, 0);

    resetSystem();

    glutMainLoop();
    return 0;
}
