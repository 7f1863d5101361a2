// Device benchmark of the toolkit.
//
// joystick: one window whose joystick callback only counts readings (no
//           redisplay), polled every 25 ms, with a virtual joystick declared
//           through -vdev and no input, for 10 s from the first reading:
//           readings per second (the interval allows 40) and the CPU time the
//           process used meanwhile.
// touch:    "touch 0 down 100 100", 200,000 "touch 0 move X Y" lines inside the
//           window and "touch 0 up 100 100", written to a -vdev FIFO once the
//           window shows, into a window with multi-touch callbacks: lines per
//           second from the down reaching the program to the up reaching it.
//
// Each part runs in a child process of its own, with its own glutInit.
// Needs DISPLAY (./quill bench provides a private one).
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_clock.h"

#define JOYSTICK_INTERVAL_MS 25
#define JOYSTICK_SECONDS 10.0

// A -vdev stream file holding `text`; its path goes to `path`.
static int writeStream(char *path, size_t size, const char *text)
{
    snprintf(path, size, "/tmp/bench_devices.XXXXXX");
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    size_t length = strlen(text);
    int ok = write(fd, text, length) == (ssize_t)length;
    close(fd);
    return ok;
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

// ---- joystick ---------------------------------------------------------------

static long joystick_readings = 0;
static double joystick_start = 0, joystick_cpu_start = 0;

static void countReading(unsigned int buttons, int x, int y, int z)
{
    double now = nowSeconds();
    if (joystick_readings++ == 0) {
        joystick_start = now;
        joystick_cpu_start = cpuSeconds();
        return;
    }
    if (now - joystick_start < JOYSTICK_SECONDS)
        return;
    double seconds = now - joystick_start;
    double cpu = cpuSeconds() - joystick_cpu_start;
    printf("joystick: readings per second = %.1f\n", (joystick_readings - 1) / seconds);
    printf("joystick: cpu ms per 10 s = %.1f\n", cpu * 1000.0 * 10.0 / seconds);
    fflush(stdout);
    glutLeaveMainLoop();
}

static int benchJoystick(void)
{
    char path[64];
    if (!writeStream(path, sizeof path, "joystick 3 4\n")) {
        fprintf(stderr, "bench_devices: cannot write a stream file\n");
        return 1;
    }
    char name[] = "bench_devices", option[] = "-vdev";
    char *argv[] = {name, option, path, NULL};
    int argc = 3;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(200, 200);
    glutCreateWindow("bench_devices joystick");
    glutDisplayFunc(display);
    glutJoystickFunc(countReading, JOYSTICK_INTERVAL_MS);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    unlink(path);
    if (joystick_readings < 2) {
        fprintf(stderr, "bench_devices: no joystick readings\n");
        return 1;
    }
    return 0;
}

// ---- touch ------------------------------------------------------------------

#define TOUCH_MOVES 200000

static char touch_fifo[64];
static int touch_writer_started = 0;
static long touch_moves = 0;
static double touch_start = 0;

// The writer: a process of its own, so the toolkit reads while it writes.
static void writeTouchLines(void)
{
    FILE *out = fopen(touch_fifo, "w");
    if (!out)
        _exit(1);
    fprintf(out, "touch 0 down 100 100\n");
    for (long i = 0; i < TOUCH_MOVES; ++i)
        fprintf(out, "touch 0 move %ld %ld\n", 100 + i % 200, 100 + (i / 200) % 200);
    fprintf(out, "touch 0 up 100 100\n");
    _exit(fclose(out) == 0 ? 0 : 1);
}

static void touchDisplay(void)
{
    display();
    // Lines sent before the window shows would find no window under them.
    if (!touch_writer_started) {
        touch_writer_started = 1;
        fflush(stdout);
        if (fork() == 0)
            writeTouchLines();
    }
}

static void touchMotion(int id, int x, int y)
{
    ++touch_moves;
}

static void touchButton(int id, int x, int y, int button, int state)
{
    if (state == GLUT_DOWN) {
        touch_start = nowSeconds();
        return;
    }
    double seconds = nowSeconds() - touch_start;
    printf("touch: vdev lines per second = %.0f\n", (touch_moves + 2) / seconds);
    if (touch_moves != TOUCH_MOVES)
        fprintf(stderr, "bench_devices: %ld of %d moves arrived\n", touch_moves, TOUCH_MOVES);
    fflush(stdout);
    glutLeaveMainLoop();
}

static int benchTouch(void)
{
    snprintf(touch_fifo, sizeof touch_fifo, "/tmp/bench_touch.%d", (int)getpid());
    if (mkfifo(touch_fifo, 0600) != 0) {
        fprintf(stderr, "bench_devices: cannot make a FIFO\n");
        return 1;
    }
    char name[] = "bench_devices", option[] = "-vdev";
    char *argv[] = {name, option, touch_fifo, NULL};
    int argc = 3;
    glutInitWindowPosition(50, 50);
    glutInitWindowSize(400, 400);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutCreateWindow("bench_devices touch");
    glutDisplayFunc(touchDisplay);
    glutMultiMotionFunc(touchMotion);
    glutMultiButtonFunc(touchButton);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    unlink(touch_fifo);
    int status = 0;
    while (wait(&status) > 0) {
    }
    if (touch_moves == 0) {
        fprintf(stderr, "bench_devices: no touch reached the window\n");
        return 1;
    }
    return 0;
}

// ---- driver -----------------------------------------------------------------

static int inChild(int (*part)(void))
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0)
        _exit(part());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(void)
{
    if (getenv("DISPLAY") == NULL) {
        fprintf(stderr, "bench_devices: needs DISPLAY (./quill bench gives it a private one)\n");
        return 1;
    }
    int failed = 0;
    failed |= inChild(benchJoystick);
    failed |= inChild(benchTouch);
    return failed;
}
