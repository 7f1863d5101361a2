// Device benchmark of the toolkit.
//
// joystick: one window whose joystick callback only counts readings (no
//           redisplay), polled every 25 ms, with a virtual joystick declared
//           through -vdev and no input, for 10 s from the first reading:
//           readings per second (the interval allows 40) and the CPU time the
//           process used meanwhile.
//
// Each part runs in a child process of its own, with its own glutInit.
// Needs DISPLAY (./quill bench provides a private one).
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define JOYSTICK_INTERVAL_MS 25
#define JOYSTICK_SECONDS 10.0

static double nowSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static double cpuSeconds(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
}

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
    return failed;
}
